import { describe, expect, it } from 'vitest';
import type { TerminalEntry } from '$lib/features/workspace';
import { lineChunker } from './chunks';

const line = (n: number): TerminalEntry => ({
	message: `line ${n}`,
	logType: 'info',
	source: 'system',
	additional_data: {}
});
const lines = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => line(from + i));
const messages = (entries: TerminalEntry[] | undefined) => entries?.map((e) => e.message);

describe('lineChunker', () => {
	it('groups lines by arrival, each run knowing the line before it', () => {
		const list = lines(1, 7);
		const chunks = lineChunker(3)(list);
		expect(chunks.map((c) => c.entries.length)).toEqual([3, 3, 1]);
		expect(chunks.map((c) => c.previous?.message)).toEqual([undefined, 'line 3', 'line 6']);
	});

	it('answers the unchanged runs as the same objects when a line joins and when the cap cuts the oldest', () => {
		const chunk = lineChunker(3);
		let list = lines(1, 7);
		const first = chunk(list);

		list = [...list, line(8)];
		const appended = chunk(list);
		expect(appended[0]).toBe(first[0]);
		expect(appended[1]).toBe(first[1]);
		expect(messages(appended[2].entries)).toEqual(['line 7', 'line 8']);

		list = list.slice(1);
		const cut = chunk(list);
		expect(messages(cut[0].entries)).toEqual(['line 2', 'line 3']);
		expect(cut[1]).toBe(appended[1]);
		expect(cut[2]).toBe(appended[2]);

		// The oldest run emptied: the next one starts the list and has no line before it.
		const emptied = chunk(list.slice(2));
		expect(emptied).toHaveLength(2);
		expect(emptied[0].previous).toBeUndefined();
		expect(emptied[1]).toBe(cut[2]);
	});

	it('gives a run a new line before it when lines are removed from the middle', () => {
		const chunk = lineChunker(3);
		const list = lines(1, 9);
		const before = chunk(list);
		// Clearing one Corvane's history takes lines out anywhere, here the end of the first run.
		const after = chunk(list.filter((e) => e.message !== 'line 3'));
		expect(messages(after[0].entries)).toEqual(['line 1', 'line 2']);
		expect(after[1].previous?.message).toBe('line 2');
		expect(after[1]).not.toBe(before[1]);
		expect(after[2]).toBe(before[2]);
	});
});
