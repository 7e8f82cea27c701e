import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { persistedStore, sessionStore } from './storage';

/** A storage whose writes fail with the given error, to stand for a full or broken storage. */
function failingStorage(error: Error, seed: Record<string, string> = {}) {
	const items = new Map(Object.entries(seed));
	return {
		items,
		getItem: (key: string) => items.get(key) ?? null,
		setItem: () => {
			throw error;
		},
		removeItem: (key: string) => items.delete(key)
	};
}

beforeEach(() => {
	localStorage.clear();
	sessionStorage.clear();
});
afterEach(() => vi.unstubAllGlobals());

describe('persistedStore', () => {
	it.each([
		['no stored text', undefined, { a: 1 }],
		['JSON null', 'null', null],
		['text that is not JSON', '{', { a: 1 }],
		['a stored value', '{"b":2}', { b: 2 }],
		['a value of another shape, not merged', '[1]', [1]]
	])('%s', (_name, stored, expected) => {
		if (stored !== undefined) localStorage.setItem('corvane-ix.k', stored);
		const store = persistedStore('corvane-ix.k', { a: 1 });
		expect(get(store)).toEqual(expected);
		// The start value is written back at once, so a damaged key is repaired.
		expect(localStorage.getItem('corvane-ix.k')).toBe(JSON.stringify(expected));
	});

	it('writes every change as JSON under the full key', () => {
		const store = persistedStore('corvane-ix.language', 'en');
		store.set('de');
		expect(localStorage.getItem('corvane-ix.language')).toBe('"de"');
		store.update((v) => v + '!');
		expect(localStorage.getItem('corvane-ix.language')).toBe('"de!"');
	});

	it('works in memory with its default when the page has no local storage', () => {
		vi.stubGlobal('localStorage', undefined);
		const store = persistedStore('corvane-ix.k', 7);
		store.set(8);
		expect(get(store)).toBe(8);
	});
});

describe('sessionStore', () => {
	it.each([
		['no stored text', undefined, 'dflt'],
		['text that is not JSON', 'Clippy', 'dflt'],
		['a false-like value', '""', 'dflt'],
		['JSON null', 'null', 'dflt'],
		['a stored value', '"Clippy"', 'Clippy']
	])('%s', (_name, stored, expected) => {
		if (stored !== undefined) sessionStorage.setItem('focusedCorvane', stored);
		const store = sessionStore('focusedCorvane', 'dflt');
		expect(get(store)).toBe(expected);
		expect(sessionStorage.getItem('focusedCorvane')).toBe(JSON.stringify(expected));
	});

	it('drops the key and keeps the value in memory when the storage is full', () => {
		const storage = failingStorage(new DOMException('full', 'QuotaExceededError'), { terminal: '[1]' });
		vi.stubGlobal('sessionStorage', storage);
		const store = sessionStore<number[]>('terminal', []);
		expect(storage.items.has('terminal')).toBe(false);
		store.set([1, 2]);
		expect(get(store)).toEqual([1, 2]);
	});

	it('writes a per-frame value in the idle time after the frame where the page has it', () => {
		const idle: (() => void)[] = [];
		vi.stubGlobal('requestIdleCallback', (run: () => void) => idle.push(run));
		const store = sessionStore<number[]>('terminal', [], { perFrame: true });
		for (let n = 1; n <= 3; n++) store.update((list) => [...list, n]);
		expect(idle).toHaveLength(1);
		expect(sessionStorage.getItem('terminal')).toBeNull();
		idle[0]();
		expect(sessionStorage.getItem('terminal')).toBe('[1,2,3]');
	});

	it('passes any other storage error on', () => {
		vi.stubGlobal('sessionStorage', failingStorage(new DOMException('no', 'SecurityError')));
		expect(() => sessionStore('terminal', [])).toThrow('no');
	});
});
