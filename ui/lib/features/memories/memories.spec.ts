import { describe, expect, it, vi } from 'vitest';
import type { MemoryEntry } from '$lib/platform/core/records/conversation';
import { filterMemories, memoryType, readMemories } from './memories';

const entry = (id: string, entry_type: string, content = id): MemoryEntry => ({
	id,
	entry_type,
	content,
	created_at: 0
});

describe('memory reads', () => {
	it.each([
		['empty answers are read again twice, 500 ms apart', [[], [], []], 3, []],
		['failures count as empty', ['fail', 'fail', [entry('a', 'fact')]], 3, ['a']],
		['a filled first answer ends at once', [[entry('a', 'fact')]], 1, ['a']],
		['no answer counts as empty', [null, [entry('b', 'open')]], 2, ['b']]
	])('%s', async (_, answers, reads, ids) => {
		vi.useFakeTimers();
		const waits: number[] = [];
		const queue = [...answers];
		const read = vi.fn(async () => {
			const next = queue.shift();
			if (next === 'fail') throw new Error('no store yet');
			return next as MemoryEntry[] | null;
		});
		const done = readMemories({ read, wait: async (ms) => void waits.push(ms), current: () => true });
		await vi.runAllTimersAsync();
		expect((await done)!.map((e) => e.id)).toEqual(ids);
		expect(read).toHaveBeenCalledTimes(reads);
		expect(waits).toEqual(Array(reads - 1).fill(500));
		vi.useRealTimers();
	});

	it('drops the answer and the retries of a Corvane no longer shown', async () => {
		let shown = true;
		const read = vi.fn(async () => {
			shown = false;
			return [];
		});
		expect(await readMemories({ read, wait: async () => {}, current: () => shown })).toBeNull();
		expect(read).toHaveBeenCalledTimes(1);
	});
});

describe('memory filters', () => {
	const all = [
		entry('1', 'fact', 'Likes Tea'),
		entry('2', 'summary', 'Talked about tea'),
		entry('3', 'open', 'Call mum')
	];
	it.each([
		[[], '', ['1', '2', '3']],
		[['episode'], '', ['2']],
		[['fact', 'open'], '', ['1', '3']],
		[[], '  TEA ', ['1', '2']],
		[['fact'], 'mum', []]
	] as const)('types %j, search %j', (types, search, ids) => {
		expect(filterMemories(all, [...types], search).map((e) => e.id)).toEqual(ids);
	});

	it('treats unknown types as sessions', () => expect(memoryType(entry('x', 'summary'))).toBe('episode'));
});
