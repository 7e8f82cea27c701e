import { describe, expect, it } from 'vitest';
import { confirmsEmail, firstAvatarFile, identityLabel, maybeSecondAccount, nameChanged } from './account';

const DAY = 86_400_000;
const now = Date.parse('2026-03-10T12:00:00Z');
const daysAgo = (days: number) => new Date(now - days * DAY).toISOString();

describe('account rules', () => {
	it.each([
		['Ana', 'Ana', false],
		['  Ana ', 'Ana', false],
		['Ana', '  Ana  ', false],
		['', null, false],
		['   ', null, false],
		['Ana', null, true],
		['Anna', 'Ana', true],
		['', 'Ana', true]
	])('name field %j against saved %j: changed %s', (field, saved, changed) => {
		expect(nameChanged(field, saved)).toBe(changed);
	});

	it.each([
		[daysAgo(6), 1, true],
		[daysAgo(6), 0, true],
		[daysAgo(6), 2, false],
		[daysAgo(8), 1, false],
		[daysAgo(7), 1, false],
		[daysAgo(7 - 1 / 1440), 1, true],
		['not a date', 1, false],
		[undefined, 1, false]
	])('created %s with %i identities: second-account notice %s', (createdAt, identities, shown) => {
		expect(maybeSecondAccount(createdAt, identities, now)).toBe(shown);
	});

	it.each([
		[{ email: 'pilot@corvane.test', name: 'Pilot' }, ''],
		[{ email: 'PILOT@Corvane.Test' }, ''],
		[{ email: 'other@corvane.test', name: 'Pilot' }, 'other@corvane.test'],
		[{ name: 'Pilot', user_name: 'pilot42' }, 'Pilot'],
		[{ email: '', name: '', user_name: 'pilot42' }, 'pilot42'],
		[{}, ''],
		[undefined, '']
	])('identity data %j shows %j beside the account pilot@corvane.test', (data, label) => {
		expect(identityLabel({ identity_data: data }, 'pilot@corvane.test')).toBe(label);
	});

	it.each([
		['pilot@corvane.test', true],
		['  PILOT@Corvane.TEST\t', true],
		['pilot@corvane.tes', false],
		['pilot @corvane.test', false],
		['', false]
	])('typed %j confirms pilot@corvane.test: %s', (typed, ok) => {
		expect(confirmsEmail(typed, 'pilot@corvane.test')).toBe(ok);
	});

	it('takes the first dropped PNG, JPEG or WebP and nothing else', () => {
		const file = (name: string, type: string) => new File(['x'], name, { type });
		const gif = file('a.gif', 'image/gif');
		const webp = file('b.webp', 'image/webp');
		expect(firstAvatarFile([gif, file('c.pdf', 'application/pdf'), webp, file('d.png', 'image/png')])).toBe(webp);
		expect(firstAvatarFile([gif])).toBeNull();
		expect(firstAvatarFile(null)).toBeNull();
	});
});
