import { describe, expect, it } from 'vitest';
import { commitNumber } from './commitNumber';

describe('commitNumber', () => {
	it.each([
		['empty', '', { min: 0, max: 10 }, null],
		['blanks', '   ', {}, null],
		['not a number', 'abc', {}, null],
		['plain', '42', {}, 42],
		['above the range', '120', { min: 0, max: 100 }, 100],
		['below the range', '-3', { min: 0, max: 100 }, 0],
		['onto the nearest step', '0.37', { min: 0, max: 1, step: 0.05 }, 0.35],
		['steps counted from min', '7', { min: 1, max: 20, step: 3 }, 7],
		['a step past max is clamped back', '9.97', { min: 0, max: 9.95, step: 0.1 }, 9.95],
		['decimal comma', '0,5', { step: 0.1 }, 0.5],
		['whole steps', '1499.6', { min: 100, max: 5000, step: 100 }, 1500],
		['a number already', 8, { max: 4 }, 4]
	])('%s', (_case, text, rule, expected) => {
		expect(commitNumber(text, rule)).toBe(expected);
	});
});
