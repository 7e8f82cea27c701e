import { describe, expect, it } from 'vitest';
import type { TerminalEntry } from './state';
import { withoutConversation } from './conversation';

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
		// The user's line before another Corvane's answer goes with that answer.
		const [u1, b, u2, a] = [terminal[0], line('B', { sourceName: 'B', source: 'corvane' }), terminal[2], terminal[3]];
		expect(withoutConversation([u1, b, u2, a], 'B')).toEqual([u2, a]);
	});
});
