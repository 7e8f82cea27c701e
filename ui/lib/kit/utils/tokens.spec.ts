import { describe, expect, it } from 'vitest';
import { estimateTokens, sumTokenUsage } from './tokens';

describe('estimateTokens', () => {
	it.each([
		['', 0],
		[null, 0],
		[undefined, 0],
		['   \t ', 0],
		['Hello', 1],
		['international', 3],
		['ab', 1],
		['12345', 2],
		['...', 1],
		['größere', 3],
		['przyjaciółka', 4],
		['你好世界', 4]
	])('%o counts %i tokens', (text, tokens) => {
		expect(estimateTokens(text)).toBe(tokens);
	});

	it('counts about six characters of plain English per token', () => {
		const text = 'The assistant listens for the wake word and then answers the question politely. '.repeat(20);
		const ratio = text.length / estimateTokens(text);
		expect(ratio).toBeGreaterThan(4);
		expect(ratio).toBeLessThan(8);
	});
});

describe('sumTokenUsage', () => {
	it('adds input and output tokens of the lines that carry a usage', () => {
		const lines = [
			{ token_usage: { input_tokens: 10, output_tokens: 5 } },
			{},
			{ token_usage: null },
			{ token_usage: { input_tokens: 1 } }
		];
		expect(sumTokenUsage(lines)).toBe(16);
		expect(sumTokenUsage(undefined)).toBe(0);
	});
});
