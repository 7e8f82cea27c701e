import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import type { Settings, SttTestResult, SystemInfo } from '$lib/platform/core/records/settings';
import { commitNumber } from '../commitNumber';
import { switchPreset } from '../presetSwitch';
import {
	applySttMode,
	coalesce,
	createSttTest,
	executionProviders,
	filterWords,
	removeWord,
	shownVoiceActivation,
	STT_NUMBERS,
	sttModeOf,
	sttTestNumbers,
	writeVoiceActivation,
	type Stt
} from './stt';

const stt = (provider: string, runLocally?: boolean) =>
	({ provider, parakeet: runLocally === undefined ? {} : { run_locally: runLocally } }) as unknown as Stt;

describe('SttMode', () => {
	it.each([
		['parakeet', undefined, 'local'],
		['parakeet', true, 'local'],
		['parakeet', false, 'server'],
		['corvane_pro', false, 'cloud']
	] as const)('reads %s with run_locally %s as %s', (provider, runLocally, mode) => {
		expect(sttModeOf(stt(provider, runLocally))).toBe(mode);
	});

	it('writes the provider and run_locally: cloud keeps Parakeet local, server after it turns it off', () => {
		const record = stt('parakeet', false);
		applySttMode(record, 'cloud');
		expect([record.provider, record.parakeet.run_locally]).toEqual(['corvane_pro', true]);
		applySttMode(record, 'server');
		expect([record.provider, record.parakeet.run_locally]).toEqual(['parakeet', false]);
		expect(sttModeOf(record)).toBe('server');
	});
});

describe('execution providers', () => {
	it.each([
		['Linux', false, ['cpu']],
		['Windows', false, ['cpu', 'directml']],
		['Linux', true, ['cpu', 'cuda']],
		['Windows', true, ['cpu', 'directml', 'cuda']]
	])('on %s with CUDA %s', (os, cuda, list) => {
		expect(executionProviders({ os, core: { cuda_available: cuda } } as unknown as SystemInfo)).toEqual(list);
	});
});

describe('numbers the tab commits', () => {
	it.each([
		['sensitivity', '5', 1],
		['sensitivity', '0.33', 0.35],
		['sensitivity', '-1', 0],
		['max_utterance_s', '1', 3],
		['max_utterance_s', '1000', 300],
		['end_pause_ms', '820', 800],
		['end_pause_ms', '50', 200],
		['temperature', '0.44', 0.4],
		['port', '70000', 65535],
		['port', '0', 1],
		['port', '', null]
	] as const)('%s typed %s stores %s', (key, typed, stored) => {
		expect(commitNumber(typed, STT_NUMBERS[key])).toBe(stored);
	});

	it('writes both shown values, the defaults of an absent record on its first change', () => {
		const va = { enabled: true } as Settings['voice_activation'];
		const shown = shownVoiceActivation(va);
		expect(shown).toEqual({ sensitivity: 0.5, listenWhileSpeaking: false });
		writeVoiceActivation(va, { ...shown, sensitivity: 7 });
		expect(va).toMatchObject({ sensitivity: 1, listen_while_speaking: false });
	});
});

describe('coalesce', () => {
	beforeEach(() => vi.useFakeTimers());
	afterEach(() => vi.useRealTimers());

	it('runs once for a burst, 400 ms after its last call; flush runs a pending one at once and only that', () => {
		const run = vi.fn();
		const timer = coalesce(run, 400);
		for (let i = 0; i < 5; i++) {
			timer.schedule();
			vi.advanceTimersByTime(300);
		}
		expect(run).not.toHaveBeenCalled();
		vi.advanceTimersByTime(100);
		expect(run).toHaveBeenCalledTimes(1);
		timer.flush();
		expect(run).toHaveBeenCalledTimes(1);
		timer.schedule();
		timer.flush();
		vi.advanceTimersByTime(1000);
		expect(run).toHaveBeenCalledTimes(2);
	});
});

describe('recognition test', () => {
	const result = { text: '', duration_s: 2.06, level: 0.404, best_score: 0.925, threshold: 0.5 } as SttTestResult;

	it('start, stop with a result; a false start and a failed stop both fail; clicks while busy do nothing', async () => {
		let answerStart!: (ok: boolean) => void;
		const core = {
			startSttTest: vi.fn(() => new Promise<boolean>((resolve) => (answerStart = resolve))),
			stopSttTest: vi.fn(async () => result)
		};
		const test = createSttTest(core);
		const starting = test.click();
		await test.click();
		expect(core.startSttTest).toHaveBeenCalledTimes(1);
		expect(get(test)).toMatchObject({ busy: true });
		answerStart(true);
		await starting;
		expect(get(test)).toMatchObject({ running: true, busy: false, failed: false });
		await test.click();
		expect(get(test)).toMatchObject({ running: false, result });

		const second = test.click();
		answerStart(false);
		await second;
		expect(get(test)).toMatchObject({ running: false, failed: true, result });

		core.startSttTest.mockResolvedValueOnce(true);
		await test.click();
		core.stopSttTest.mockRejectedValueOnce(new Error('gone'));
		await test.click();
		expect(get(test)).toMatchObject({ running: false, failed: true });
	});

	it('is stopped when the tab closes while it runs, its error ignored', async () => {
		const core = {
			startSttTest: vi.fn(async () => true),
			stopSttTest: vi.fn(async () => Promise.reject(new Error('x')))
		};
		const test = createSttTest(core);
		test.close();
		expect(core.stopSttTest).not.toHaveBeenCalled();
		await test.click();
		test.close();
		expect(core.stopSttTest).toHaveBeenCalledTimes(1);
	});

	it('numbers line: one decimal, a missing ms as 0, rounded percentages', () => {
		expect(sttTestNumbers(result)).toEqual({ seconds: '2.1', ms: '0', level: '40', score: '93', threshold: '50' });
	});
});

describe('word lists', () => {
	it('a removed word takes every equal word of the whole list', () => {
		expect(removeWord(['Ab', 'x', 'Ab', 'ab'], 'Ab')).toEqual(['x', 'ab']);
	});

	it('filters on the trimmed lower-case text; an empty filter shows all', () => {
		expect(filterWords(['Quantum', 'quasar', 'Hammer'], '  QUA ')).toEqual(['Quantum', 'quasar']);
		expect(filterWords(['b', 'a'], ' ')).toEqual(['b', 'a']);
	});

	it('a preset switched on moves to the end, off leaves', () => {
		expect(switchPreset(['a', 'b', 'c'], 'a', true)).toEqual(['b', 'c', 'a']);
		expect(switchPreset(['a', 'b'], 'a', false)).toEqual(['b']);
		expect(switchPreset(undefined, 'a', true)).toEqual(['a']);
	});
});
