import { describe, expect, it } from 'vitest';
import { heroBackground, releaseAge, startIndex, untilDate } from './cards';

describe('heroBackground', () => {
	it.each([
		['https://cdn.test/a.png', 'url("https://cdn.test/a.png")'],
		['HTTP://cdn.test/a.png', 'url("HTTP://cdn.test/a.png")'],
		['https://cdn.test/a".png', 'url("https://cdn.test/a%22.png")'],
		['https://cdn.test/a\\"),url(x', 'url("https://cdn.test/a%5C%22),url(x")'],
		['https://cdn.test/a\n}body{x', 'url("https://cdn.test/a%0A}body{x")'],
		['javascript:alert(1)', null],
		['data:image/png;base64,AAAA', null],
		['//cdn.test/a.png', null],
		[undefined, null]
	])('%j', (url, expected) => {
		const background = heroBackground(url);
		if (expected === null) expect(background).toBeNull();
		else expect(background?.endsWith(`, ${expected}`)).toBe(true);
	});
});

it.each([
	['3.3.0', 'coming'],
	['3.2.15', 'current'],
	['3.2.9', 'earlier']
])('release %s beside 3.2.15 is %s', (version, age) => {
	expect(releaseAge(version, '3.2.15')).toBe(age);
});

it.each([
	[['3.4.0', '3.3.0', '3.2.15', '3.2.14'], 2],
	[['3.4.0', '3.3.0', '3.2.9'], 2],
	[['3.4.0', '3.3.0'], 0],
	[[], 0]
])('the changelog of %j starts at %d for 3.2.15', (versions, index) => {
	expect(
		startIndex(
			versions.map((version) => ({ version })),
			'3.2.15'
		)
	).toBe(index);
});

it('untilDate: day and long month in the locale, nothing for what no date parser reads', () => {
	expect(untilDate('2026-03-09T12:00:00Z', 'en')).toBe('March 9');
	expect(untilDate('2026-03-09T12:00:00Z', 'de')).toBe('9. März');
	expect(untilDate('soon', 'en')).toBeNull();
});
