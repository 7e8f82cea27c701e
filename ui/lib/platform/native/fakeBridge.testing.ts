// A stand-in for the window's bridge in unit tests: answers commands from a table and records every call.
import type { NativeBridge, NativeEvent } from './bridge';
import type { NativeBackend } from './backend';
import { windowBackend } from './window';

export type Answer = (args: Record<string, unknown>) => unknown;

export interface FakeBridge {
	bridge: NativeBridge;
	/** A window backend on this bridge. */
	backend: NativeBackend;
	calls: { cmd: string; args: Record<string, unknown> }[];
	/** Emits an event to the handlers that listen to it. */
	emit(event: string, payload: unknown): void;
}

/** A command without an answer rejects with the framework's text. */
export function fakeBridge(answers: Record<string, Answer> = {}): FakeBridge {
	const calls: FakeBridge['calls'] = [];
	const handlers = new Map<string, Set<(event: NativeEvent) => void>>();
	const bridge: NativeBridge = {
		async invoke(cmd, args = {}) {
			calls.push({ cmd, args });
			const answer = answers[cmd];
			if (!answer) throw `Command ${cmd} not found`;
			return answer(args);
		},
		async listen(event, handler) {
			if (!handlers.has(event)) handlers.set(event, new Set());
			handlers.get(event)!.add(handler);
			return () => handlers.get(event)?.delete(handler);
		}
	};
	return {
		bridge,
		backend: windowBackend(bridge),
		calls,
		emit: (event, payload) => handlers.get(event)?.forEach((handler) => handler({ event, payload }))
	};
}
