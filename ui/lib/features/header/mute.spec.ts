import { describe, expect, it } from 'vitest';
import { get, writable } from 'svelte/store';
import { createMuteChoice } from './mute';

function deferred() {
	let resolve!: () => void;
	let reject!: (error: Error) => void;
	const promise = new Promise<void>((ok, fail) => ((resolve = ok), (reject = fail)));
	return { promise, resolve, reject };
}

function setUp(isMuted: boolean) {
	const audio = writable({ isMuted, isPlaying: false });
	const calls: { mute: boolean; done: ReturnType<typeof deferred> }[] = [];
	const choose = createMuteChoice(audio, (mute) => {
		const done = deferred();
		calls.push({ mute, done });
		return done.promise;
	});
	return { audio, calls, choose, muted: () => get(audio).isMuted };
}

describe('mute switch', () => {
	it('shows the choice before the core answers and keeps the other fields', async () => {
		const { audio, calls, choose, muted } = setUp(false);
		const done = choose(true);
		expect(muted()).toBe(true);
		expect(calls.map((c) => c.mute)).toEqual([true]);
		calls[0].done.resolve();
		await done;
		expect(get(audio)).toEqual({ isMuted: true, isPlaying: false });
	});

	it('puts the earlier state back when the core refuses', async () => {
		const { calls, choose, muted } = setUp(false);
		const done = choose(true);
		calls[0].done.reject(new Error('core down'));
		await done;
		expect(muted()).toBe(false);
	});

	it.each([
		// The later choice stands; the core was last asked for it.
		['the first fails after the second was made', 0, false],
		['the second fails: back to the state the first chose', 1, true]
	] as const)('overlapping choices: %s', async (_name, failing, expected) => {
		const { calls, choose, muted } = setUp(false);
		const first = choose(true);
		const second = choose(false);
		expect(muted()).toBe(false);
		calls[failing].done.reject(new Error('refused'));
		calls[1 - failing].done.resolve();
		await Promise.all([first, second]);
		expect(muted()).toBe(expected);
	});
});
