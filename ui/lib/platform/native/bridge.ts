// The shape of the global that the native window's page script defines before any page script runs.
// This is the only file that knows its name; everything else goes through ./index.ts.

export type Unlisten = () => void;

export interface NativeEvent<T = unknown> {
	event: string;
	payload: T;
}

export interface NativeBridge {
	/** Calls a command of the native side; resolves with its JSON answer, rejects with its error text. */
	invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
	/** Registers a handler for an event of the native side; resolves once registered. */
	listen(event: string, handler: (event: NativeEvent) => void): Promise<Unlisten>;
}

export const BRIDGE_GLOBAL = '__CORVANE_BRIDGE__';

export function findBridge(): NativeBridge | null {
	if (typeof window === 'undefined') return null;
	const bridge = (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL] as NativeBridge | undefined;
	return bridge && typeof bridge.invoke === 'function' && typeof bridge.listen === 'function' ? bridge : null;
}
