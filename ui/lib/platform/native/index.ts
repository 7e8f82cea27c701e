import { findBridge, type NativeEvent, type Unlisten } from './bridge';

export type { NativeEvent, Unlisten } from './bridge';

/** Whether the page runs inside the application's own window (false in any other browser). */
export function isNativeShell(): boolean {
	return findBridge() !== null;
}

export class NotInNativeShellError extends Error {
	constructor(what: string) {
		super(`${what} is only available inside the application window`);
		this.name = 'NotInNativeShellError';
	}
}

/** Calls a native command; outside the application window the promise rejects. */
export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
	const bridge = findBridge();
	if (!bridge) throw new NotInNativeShellError(`Command ${cmd}`);
	return (await bridge.invoke(cmd, args)) as T;
}

/** Listens to a native event; outside the application window no event ever comes and unlisten does nothing. */
export async function listen<T = unknown>(event: string, handler: (event: NativeEvent<T>) => void): Promise<Unlisten> {
	const bridge = findBridge();
	if (!bridge) return () => {};
	return bridge.listen(event, handler as (event: NativeEvent) => void);
}

export { openExternal, openUrl } from './external';
