import type { Writable } from 'svelte/store';
import { STORAGE_KEYS, sessionStore } from './storage';
import type { TerminalEntry } from './types';

export const TERMINAL_LIMIT = 500;

/** Keeps only the newest entries on every change, so the session copy cannot outgrow its cap. */
function capped<T>(store: Writable<T[]>, limit: number): Writable<T[]> {
	const cut = (list: T[]) => (list.length > limit ? list.slice(-limit) : list);
	return {
		subscribe: store.subscribe,
		set: (list) => store.set(cut(list)),
		update: (fn) => store.update((list) => cut(fn(list)))
	};
}

export const terminalMessages = capped(
	sessionStore<TerminalEntry[]>(STORAGE_KEYS.session.terminal, []),
	TERMINAL_LIMIT
);
export const focusedCorvane = sessionStore<string | null>(STORAGE_KEYS.session.focusedCorvane, null);
