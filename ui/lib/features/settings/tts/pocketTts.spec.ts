import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import type { PocketTtsStatus, PrecomputeResult } from '$lib/platform/core/records/settings';
import { createPocketTts, type PocketTtsCore } from './pocketTts';
import { addRule, loadPresetRules, pruneRules } from './pronunciation';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const status = (patch: Partial<PocketTtsStatus> = {}) =>
	({ model: 'std', version: '1.0', precompute_running: false, ...patch }) as PocketTtsStatus;

function fakeCore(answers: (PocketTtsStatus | Error | Promise<PocketTtsStatus>)[] = []) {
	const core = {
		getPocketTtsStatus: vi.fn(async () => {
			const next = answers.length > 1 ? answers.shift()! : (answers[0] ?? status());
			if (next instanceof Error) throw next;
			return next;
		}),
		getPocketTtsModels: vi.fn(async () => [
			{ id: 'standard', quality: 'Standard' },
			{ id: 'mine', quality: 'Custom' }
		]),
		precomputePocketTtsVoices: vi.fn(async (): Promise<PrecomputeResult> => ({ started: true, total: 4 }))
	} satisfies PocketTtsCore;
	return core;
}

const tick = async () => {
	await vi.advanceTimersByTimeAsync(1000);
};

describe('Pocket TTS polling', () => {
	it('after a change the banner stays three ticks without a load, then goes at the first quiet tick', async () => {
		const core = fakeCore([status()]);
		const tts = createPocketTts(core);
		tts.startPolling(true);
		await tick();
		await tick();
		expect(get(tts).loading).toBe(true);
		await tick();
		expect(get(tts).loading).toBe(false);
		await tick();
		expect(core.getPocketTtsStatus).toHaveBeenCalledTimes(3);
	});

	it('a load seen clears the expectation, the poll ends when it is over', async () => {
		const core = fakeCore([status({ is_loading: true }), status({ is_loading: false, model: 'high_24l' })]);
		const tts = createPocketTts(core);
		tts.startPolling(true);
		await tick();
		expect(get(tts).loading).toBe(true);
		await tick();
		expect(get(tts)).toMatchObject({ loading: false, model: 'high_24l' });
	});

	it('skips a tick while the last one waits, and stops quietly on a failed read', async () => {
		let answer!: (s: PocketTtsStatus) => void;
		const slow = new Promise<PocketTtsStatus>((resolve) => (answer = resolve));
		const core = fakeCore([slow, new Error('gone')]);
		const tts = createPocketTts(core);
		tts.startPolling(false);
		await tick();
		await tick();
		expect(core.getPocketTtsStatus).toHaveBeenCalledTimes(1);
		answer(status({ is_loading: true }));
		await tick();
		expect(core.getPocketTtsStatus).toHaveBeenCalledTimes(2);
		expect(get(tts)).toMatchObject({ loading: false, precomputeRunning: false });
		await tick();
		expect(core.getPocketTtsStatus).toHaveBeenCalledTimes(2);
	});

	it('a precompute shows its progress, then the done message with the total, for six seconds', async () => {
		const core = fakeCore([
			status({ precompute_running: true, precompute_current: 2, precompute_total: 4, precompute_voice: 'Ava' }),
			status({ precompute_total: 4 })
		]);
		const tts = createPocketTts(core);
		await tts.precompute();
		expect(get(tts)).toMatchObject({ precomputeRunning: true, total: 4, current: 0, loading: true });
		await tts.precompute();
		expect(core.precomputePocketTtsVoices).toHaveBeenCalledTimes(1);
		await tick();
		expect(get(tts)).toMatchObject({ current: 2, voice: 'Ava' });
		await tick();
		expect(get(tts)).toMatchObject({ precomputeRunning: false, loading: false, message: { kind: 'done', count: 4 } });
		await vi.advanceTimersByTimeAsync(5999);
		expect(get(tts).message).not.toBeNull();
		await vi.advanceTimersByTimeAsync(1);
		expect(get(tts).message).toBeNull();
	});

	it.each([
		[{ started: false, reason: 'already running', total: 2 }, null, true],
		[{ started: false, reason: 'nothing to do' }, { kind: 'up_to_date' }, false],
		[{ started: false, reason: 'model loading' }, { kind: 'wait' }, false],
		[{ started: false, reason: 'something new' }, null, false]
	])('precompute answer %o: message %o, poll %s', async (answer, message, polls) => {
		const core = fakeCore();
		core.precomputePocketTtsVoices.mockResolvedValue(answer as PrecomputeResult);
		const tts = createPocketTts(core);
		await tts.precompute();
		expect(get(tts)).toMatchObject({ message, loading: polls, precomputeStarting: false });
	});

	it('a new message restarts the six seconds; a failed start is only logged', async () => {
		const core = fakeCore();
		core.precomputePocketTtsVoices.mockResolvedValue({ started: false, reason: 'nothing to do' });
		const log = vi.fn();
		const tts = createPocketTts(core, log);
		await tts.precompute();
		await vi.advanceTimersByTimeAsync(4000);
		core.precomputePocketTtsVoices.mockResolvedValueOnce({ started: false, reason: 'model loading' });
		await tts.precompute();
		await vi.advanceTimersByTimeAsync(4000);
		expect(get(tts).message).toEqual({ kind: 'wait' });
		core.precomputePocketTtsVoices.mockRejectedValueOnce(new Error('boom'));
		await tts.precompute();
		expect(log).toHaveBeenCalledTimes(1);
		expect(get(tts).precomputeStarting).toBe(false);
	});

	it('opens with the custom models, or only the stored one when they cannot be read; stops on destroy', async () => {
		const core = fakeCore([status({ has_high_quality: undefined })]);
		const tts = createPocketTts(core);
		await tts.open('mine');
		expect(get(tts)).toMatchObject({ customModels: ['mine'], hasHighQuality: true, model: 'std' });
		core.getPocketTtsModels.mockRejectedValueOnce(new Error('x'));
		const other = createPocketTts(core);
		await other.open('kept');
		expect(get(other).customModels).toEqual(['kept']);
		other.startPolling(true);
		other.destroy();
		await tick();
		expect(core.getPocketTtsStatus).toHaveBeenCalledTimes(2);
	});
});

describe('pronunciation rules', () => {
	const rules = [
		{ written: 'aUEC', spoken: 'alpha' },
		{ written: 'QT', spoken: 'quantum' }
	];

	it.each([
		['a new rule goes first', ' SC ', ' Star Citizen ', [{ written: 'SC', spoken: 'Star Citizen' }, ...rules]],
		[
			'the same written form is replaced',
			'QT',
			'quantum travel',
			[{ written: 'QT', spoken: 'quantum travel' }, rules[0]]
		],
		['a blank side adds nothing', 'X', '  ', null]
	])('%s', (_name, written, spoken, expected) => {
		expect(addRule(rules, written, spoken)).toEqual(expected);
	});

	it('a commit drops every rule with a blank side', () => {
		expect(pruneRules([{ written: ' ', spoken: 'a' }, rules[0], { written: 'b', spoken: '' }])).toEqual([rules[0]]);
	});

	it('reads the presets one after the other; any failure leaves none', async () => {
		const order: string[] = [];
		const core = {
			getPronunciationPresets: async () => [
				{ id: 'a', name: 'A' },
				{ id: 'b', name: 'B' }
			],
			getPronunciationPreset: async (id: string) => {
				order.push(id);
				if (id === 'fail') throw new Error('x');
				return [{ written: id, spoken: id }];
			}
		};
		expect((await loadPresetRules(core)).map((p) => p.rules[0].written)).toEqual(['a', 'b']);
		expect(order).toEqual(['a', 'b']);
		core.getPronunciationPresets = async () => [
			{ id: 'a', name: 'A' },
			{ id: 'fail', name: 'F' }
		];
		expect(await loadPresetRules(core)).toEqual([]);
	});
});
