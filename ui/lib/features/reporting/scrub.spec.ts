import { describe, expect, it } from 'vitest';
import { scrubSecrets, scrubText, stripUrl } from './scrub';

const KEY = 'abcdefghij'; // a known secret of 10 characters
const OPENAI = 'sk-' + 'A1b2C3d4E5f6G7h8J9k0';
const PROJECT = 'sk-proj-' + 'Zz9_Yy8-Xx7Ww6Vv5Uu4';
const ANTHROPIC = 'sk-ant-api03-' + 'Q'.repeat(40);
const GOOGLE = 'AIza' + 'S'.repeat(35);

describe('scrubText', () => {
	it.each([
		['a secret inside a longer word', `x${KEY}y`, [KEY], 'x[secret]y'],
		['a secret inside an address', `https://h/p?key=${KEY}&a=1`, [KEY], 'https://h/p?key=[secret]&a=1'],
		['a value of 7 characters is no secret', 'abc1234 left', ['abc1234'], 'abc1234 left'],
		[
			'a secret holding a shorter one goes first',
			`${KEY}XYZ1 and ${KEY}`,
			[KEY, `${KEY}XYZ1`],
			'[secret] and [secret]'
		],
		['values that are no text are ignored', 'n 12345678', [12345678, null], 'n 12345678'],
		[
			'bearer in lower case keeps its word and blank',
			'authorization: bearer abcdefghijk',
			[],
			'authorization: bearer [redacted]'
		],
		['bearer with a tab and the token signs', 'Bearer\tab.c_d~e+f/g=h-', [], 'Bearer\t[redacted]'],
		['a bearer token under 8 characters stays', 'Bearer abc1234', [], 'Bearer abc1234'],
		['an OpenAI key', `key ${OPENAI}.`, [], 'key sk-[redacted].'],
		['an OpenAI project key keeps its prefix', PROJECT, [], 'sk-proj-[redacted]'],
		['an Anthropic key keeps its prefix', `"${ANTHROPIC}"`, [], '"sk-ant-api03-[redacted]"'],
		['a Google key', `k=${GOOGLE}`, [], 'k=AIza[redacted]'],
		['a key glued to a word is not at a boundary', `x${OPENAI} y${GOOGLE}`, [], `x${OPENAI} y${GOOGLE}`],
		['a key prefix in other letter case is no key', OPENAI.replace('sk-', 'SK-'), [], OPENAI.replace('sk-', 'SK-')],
		['too short after the prefix', 'sk-' + 'a'.repeat(15), [], 'sk-' + 'a'.repeat(15)]
	])('%s', (_name, text, secrets, expected) => {
		expect(scrubText(text, secrets)).toBe(expected);
	});
});

describe('scrubSecrets', () => {
	it('scrubs every string of a report, also a secret holding a quote, and keeps its shape', () => {
		const quoted = 'pa"ss\\word1';
		const report = {
			message: `failed with ${KEY}`,
			extra: { header: `Bearer ${'t'.repeat(12)}`, list: [quoted, `k ${OPENAI}`] },
			level: 'error'
		};
		expect(scrubSecrets(report, [KEY, quoted])).toEqual({
			message: 'failed with [secret]',
			extra: { header: 'Bearer [redacted]', list: ['[secret]', 'k sk-[redacted]'] },
			level: 'error'
		});
	});

	it('drops a report that would no longer parse rather than send it unscrubbed', () => {
		// A numeric secret that also appears as a number of the report breaks its JSON when replaced.
		expect(scrubSecrets({ lineno: 12345678, note: 'pin 12345678' }, ['12345678'])).toBeNull();
	});
});

describe('stripUrl', () => {
	it.each([
		['http://127.0.0.1:49111/secrets?x=1#f', 'http://127.0.0.1:49111/secrets'],
		['/a#b?c', '/a'],
		['/plain', '/plain'],
		['', '']
	])('%s', (text, expected) => {
		expect(stripUrl(text)).toBe(expected);
	});
});
