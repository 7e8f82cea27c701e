import { describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';

vi.mock('$env/dynamic/public', () => ({ env: { PUBLIC_API_BASE_URL: 'http://127.0.0.1:54322/' } }));

const session = await import('.');
const { hasAcceptedTerms } = session;
const { backendLabel, readDeviceToken, DEVICE_TOKEN_KEY } = session;

const record = (user: Record<string, unknown>, terms: Record<string, unknown>) => ({
	user: { id: 'u1', email: 'a@b.test', display_name: null, avatar_url: null, ...user },
	devices: [],
	terms: { current_version: 'v2', accepted_version: null, accepted_at: null, ...terms }
});

describe('applyAccountState', () => {
	it.each([
		['a display name', { display_name: 'Ana' }, {}, 'Ana', '', false],
		['no display name', {}, { accepted_version: 'v2', accepted_at: '2026-01-01' }, 'a@b.test', '', true],
		[
			'an avatar and old terms',
			{ avatar_url: 'http://x/a.png' },
			{ accepted_version: 'v1', accepted_at: '2025-01-01' },
			'a@b.test',
			'http://x/a.png',
			false
		]
	])('applies a record with %s', (_name, user, terms, name, avatar, accepted) => {
		session.applyAccountState(record(user, terms) as never);
		expect([get(session.accountName), get(session.userAvatar), get(session.signedIn), get(hasAcceptedTerms)]).toEqual([
			name,
			avatar,
			true,
			accepted
		]);
		expect(get(session.hasAccountRecord)).toBe(true);
	});

	it('leaves the stores alone without a record', () => {
		session.accountName.set('kept');
		session.applyAccountState(null);
		expect(get(session.accountName)).toBe('kept');
	});
});

describe('devBackendLabel', () => {
	const live = 'https://api.live.test';
	it.each([
		['', live, ''],
		[`${live}/`, live, ''],
		['http://dev.test:8080/api', live, 'dev.test:8080'],
		['http://dev.test:8080/', 'http://dev.test:8080/other', 'dev.test:8080'],
		['not a url', 'http://b.test', 'not a url · b.test']
	])('labels cloud %j and build %j as %j', (cloud, build, label) => {
		expect(backendLabel(cloud, build, live)).toBe(label);
	});

	it('follows the cloud address with the build address beside it', () => {
		session.cloudBaseUrl.set('http://cloud.test');
		expect(get(session.devBackendLabel)).toBe('cloud.test · 127.0.0.1:54322');
	});
});

describe('device token record', () => {
	const storageWith = (value: string | null) => ({
		getItem: (key: string) => (key === DEVICE_TOKEN_KEY ? value : null)
	});
	it.each([
		['not JSON', '{id'],
		['not an object', '"text"'],
		['without a token', JSON.stringify({ id: 'i', userId: 'u' })],
		['with an empty user id', JSON.stringify({ id: 'i', token: 't', userId: '' })],
		['absent', null]
	])('counts a value that is %s as absent', (_name, value) => {
		expect(readDeviceToken(storageWith(value) as Storage)).toBeNull();
	});

	it('reads a complete record', () => {
		const value = JSON.stringify({ id: 'i', token: 't', userId: 'u', extra: 1 });
		expect(readDeviceToken(storageWith(value) as Storage)).toEqual({ id: 'i', token: 't', userId: 'u' });
	});
});

describe('device name', () => {
	it.each([
		['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Corvane on Windows'],
		['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'Corvane on macOS'],
		['Mozilla/5.0 (X11; Linux x86_64)', 'Corvane on Linux']
	])('%s', (agent, name) => expect(session.deviceName(agent)).toBe(name));
});
