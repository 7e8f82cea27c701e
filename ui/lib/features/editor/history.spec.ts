import { describe, expect, it } from 'vitest';
import type { TerminalEntry } from '$lib/features/workspace';
import { createHistoryBaseline, historyKey, historyWarningShown, withoutConversation } from './history';

const line = (message: string, fields: Partial<TerminalEntry> = {}): TerminalEntry => ({
	message,
	logType: 'info',
	source: 'system',
	additional_data: {},
	...fields
});

describe('a Corvane conversation', () => {
	it('clears the blocks of the Corvane, walking back from the newest line', () => {
		const terminal = [
			line('q1', { sourceName: 'User', source: 'user' }),
			line('a1', { sourceName: 'Clippy', source: 'corvane' }),
			line('q2', { sourceName: 'User', source: 'user' }),
			line('a2', { sourceName: 'Sparky', source: 'corvane' }),
			line('note'),
			line('q3', { sourceName: 'User', source: 'user' }),
			line('tool', { sourceName: 'Web Search', source: 'skill' }),
			line('a3', { sourceName: 'Clippy', source: 'corvane' }),
			line('system')
		];
		expect(withoutConversation(terminal, 'Clippy').map((e) => e.message)).toEqual(['q2', 'a2', 'system']);
		expect(withoutConversation(terminal, 'Sparky').map((e) => e.message)).toEqual([
			'q1',
			'a1',
			'note',
			'q3',
			'tool',
			'a3',
			'system'
		]);
		expect(withoutConversation(terminal, 'Nobody')).toEqual(terminal);
	});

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
