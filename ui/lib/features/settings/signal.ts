import { writable } from 'svelte/store';

export interface UiSignal {
	tag: string;
	data: unknown;
	timestamp: number;
}

export const uiSignal = writable<UiSignal | null>(null);

/** A new object each time, so every subscriber sees each signal even when tag and data repeat. */
export function emitUiSignal(tag: string, data: unknown): void {
	uiSignal.set({ tag, data, timestamp: Date.now() });
}
