import { describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import { createSaveQueue } from '$lib/features/workspace';
import { CHANGE_FLAGS, createEditorSaver, type EditorChange } from './save';

function deferred() {
	let resolve!: () => void;
	let reject!: (error: unknown) => void;
	const promise = new Promise<void>((yes, no) => {
		resolve = yes;
		reject = no;
	});
	return { promise, resolve, reject };
}

const flush = () => new Promise((done) => setTimeout(done, 0));

function harness() {
	const queue = createSaveQueue();
	const sent: { validate: boolean; state: number }[] = [];
	const answers: ReturnType<typeof deferred>[] = [];
	let state = 0;
	const deps = {
		run: (task: () => Promise<unknown>, options: { coalesce: boolean }) =>
			queue.run('General\nClippy.yaml', task, options),
		send: vi.fn((validate: boolean) => {
			sent.push({ validate, state });
			const answer = deferred();
			answers.push(answer);
			return answer.promise;
		}),
		reload: vi.fn(),
		fail: vi.fn()
	};
	const saver = createEditorSaver(deps);
	return { saver, deps, sent, answers, change: (n: number) => (state = n) };
}

describe('the editor save chain', () => {
	it.each<[EditorChange, boolean, boolean]>([
		['conversationProviderChanged', true, false],
		['openAiConfigChanged', true, false],
		['openRouterConfigChanged', true, false],
		['localLlmConfigChanged', true, false],
		['ttsProviderChanged', true, false],
		['openAiCompatibleApiKeyChanged', true, false],
		['renamed', true, false],
		['voiceChanged', false, true],
		['pttChanged', false, true],
		['avatarChanged', false, true],
		['activationChanged', false, true],
		['groqConfigChanged', false, false],
		['corvaneProConfigChanged', false, false],
		['backstoryChanged', false, false],
		['hudChanged', false, false]
	])('%s saves with validate %s and reload %s', (change, validate, reload) => {
		expect(CHANGE_FLAGS[change]).toEqual({ validate, reload });
	});

	it('sends at once, folds the changes made meanwhile into one follow-up of the latest state, flags OR-ed', async () => {
		const { saver, sent, answers, change } = harness();
		change(1);
		const first = saver.report('backstoryChanged');
		expect(sent).toEqual([{ validate: false, state: 1 }]);
		expect(get(saver.saving)).toBe(true);
		change(2);
		const second = saver.report('conversationProviderChanged');
		change(3);
		const third = saver.report('groqConfigChanged');
		answers[0].resolve();
		await flush();
		// One follow-up, sent once the first answered, with what the object holds then.
		expect(sent).toEqual([
			{ validate: false, state: 1 },
			{ validate: true, state: 3 }
		]);
		expect(get(saver.saving)).toBe(true);
		answers[1].resolve();
		expect(await Promise.all([first, second, third])).toEqual([true, true, true]);
		expect(get(saver.saving)).toBe(false);
	});

	it('reports a failure once per save sent, answers false, and goes on with the next', async () => {
		const { saver, deps, sent, answers } = harness();
		const first = saver.report('hudChanged');
		const second = saver.report('hudChanged');
		const third = saver.report('hudChanged');
		answers[0].reject(new Error('core down'));
		await flush();
		answers[1].reject(new Error('still down'));
		expect(await Promise.all([first, second, third])).toEqual([false, false, false]);
		expect(deps.fail.mock.calls.map(([error]) => (error as Error).message)).toEqual(['core down', 'still down']);
		expect(sent).toHaveLength(2);
		expect(get(saver.saving)).toBe(false);
		const fourth = saver.report('hudChanged');
		answers[2].resolve();
		expect(await fourth).toBe(true);
	});

	it('reloads once, after the last save of a run that asked for it', async () => {
		const { saver, deps, answers } = harness();
		const avatar = saver.report('avatarChanged');
		const backstory = saver.report('backstoryChanged');
		answers[0].resolve();
		await flush();
		expect(deps.reload).not.toHaveBeenCalled();
		answers[1].resolve();
		await Promise.all([avatar, backstory]);
		expect(deps.reload).toHaveBeenCalledTimes(1);
		const plain = saver.report('backstoryChanged');
		answers[2].resolve();
		await plain;
		expect(deps.reload).toHaveBeenCalledTimes(1);
	});
});
