import { describe, expect, it } from 'vitest';
import type { TerminalEntry } from '$lib/features/workspace';
import { createHistoryBaseline, historyKey, historyWarningShown } from './history';

const line = (message: string, fields: Partial<TerminalEntry> = {}): TerminalEntry => ({
	message,
	logType: 'info',
	source: 'system',
	additional_data: {},
	...fields
});

describe('a Corvane conversation', () => {
	it('warns after a model change only while the Corvane has lines, and not after going back', () => {
		const baseline = createHistoryBaseline();
		const lines = [line('a', { corvaneName: 'Clippy' })];
		const first = historyKey('Clippy', 'openai', 'gpt-4o-mini');
		expect(baseline.see('Clippy', first)).toBe(first);
		const changed = historyKey('Clippy', 'openai', 'gpt-4.1');
		expect(historyWarningShown(baseline.see('Clippy', changed), changed, lines, 'Clippy')).toBe(true);
		expect(historyWarningShown(baseline.see('Clippy', changed), changed, [], 'Clippy')).toBe(false);
		expect(historyWarningShown(baseline.see('Clippy', first), first, lines, 'Clippy')).toBe(false);
		// Another Corvane starts afresh; an empty baseline takes the next key.
		const sparky = historyKey('Sparky', 'groq', '');
		expect(baseline.see('Sparky', sparky)).toBe('groq:');
		baseline.settle(undefined);
		expect(baseline.see('Sparky', 'groq:llama')).toBe('groq:llama');
		expect(historyKey(undefined, 'openai', 'x')).toBeUndefined();
	});
});
