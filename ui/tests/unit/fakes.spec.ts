// @vitest-environment node
// The web API fake holds the board's and the account's rules on its side, as the real service does, so the UI's
// own checks are not the only ones the browser specs meet.
import { createHash, randomBytes } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApiFake } from '../../../fakes/api.mjs';
import { startAuthFake } from '../../../fakes/auth.mjs';

let auth: Awaited<ReturnType<typeof startAuthFake>>;
let api: Awaited<ReturnType<typeof startApiFake>>;

beforeAll(async () => {
	auth = await startAuthFake({ port: 0 });
	api = await startApiFake({
		port: 0,
		verifyAccessToken: auth.verifyAccessToken,
		onDeleteAccount: auth.deleteUser,
		storage: auth.storage,
		storageUrl: 'http://sign-in.test'
	});
});
afterAll(async () => {
	await api.close();
	await auth.close();
});

/** An access token of the sign-in fake for `email`, through its PKCE flow. */
async function tokenFor(email: string): Promise<string> {
	const verifier = randomBytes(32).toString('base64url');
	const challenge = createHash('sha256').update(verifier).digest('base64url');
	const query = new URLSearchParams({
		provider: 'google',
		redirect_to: 'http://app.test/cb',
		code_challenge: challenge,
		code_challenge_method: 's256',
		login_hint: email
	});
	const back = (await fetch(`${auth.url}/auth/v1/authorize?${query}`, { redirect: 'manual' })).headers.get('location');
	const code = new URL(back!).searchParams.get('code');
	const session = await fetch(`${auth.url}/auth/v1/token?grant_type=pkce`, {
		method: 'POST',
		headers: { apikey: auth.anonKey, 'content-type': 'application/json' },
		body: JSON.stringify({ auth_code: code, code_verifier: verifier })
	});
	return (await session.json()).access_token;
}

const call = (token: string, method: string, path: string, body?: unknown) =>
	fetch(api.url + path, {
		method,
		headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
		body: body === undefined ? undefined : JSON.stringify(body)
	});

function picture(type: string, size: number): FormData {
	const form = new FormData();
	form.append('file', new Blob([new Uint8Array(size)], { type }), 'image');
	return form;
}

describe('the web API fake', () => {
	it.each([
		['one@corvane.test', 'one@corvane.tes', 400],
		['two@corvane.test', 'three@corvane.test', 400],
		['four@corvane.test', '  FOUR@Corvane.TEST\n', 204]
	])('deletes the account of %s when %j confirms it: %i', async (email, confirm, status) => {
		const token = await tokenFor(email);
		expect((await call(token, 'DELETE', '/api/me', { confirm })).status).toBe(status);
		expect(auth.userByEmail(email, false) === null).toBe(status === 204);
	});

	it.each([
		[{ title: '  ab  ' }, 400],
		[{ title: 'abc' }, 201],
		[{ title: 'x'.repeat(250) }, 201],
		[{ title: 'x'.repeat(251) }, 400],
		[{ title: 'Long body', body: 'b'.repeat(4001) }, 400],
		[{ title: 'Full body', body: 'b'.repeat(4000) }, 201]
	])('files a request %# only within the limits', async (input, status) => {
		const token = await tokenFor('board@corvane.test');
		expect((await call(token, 'POST', '/api/v1/feature-requests', input)).status).toBe(status);
	});

	it.each([
		['image/png', 5_242_880, 201],
		['image/webp', 5_242_881, 413],
		['application/pdf', 10, 415]
	])('takes a %s picture of %i bytes with %i', async (type, size, status) => {
		const token = await tokenFor('pictures@corvane.test');
		const answer = await fetch(`${api.url}/api/v1/feature-requests/images`, {
			method: 'POST',
			headers: { authorization: `Bearer ${token}` },
			body: picture(type, size)
		});
		expect(answer.status).toBe(status);
		if (status !== 201) return;
		const { url } = await answer.json();
		expect(url).toMatch(/^http:\/\/sign-in\.test\/storage\/v1\/object\/public\/images\/\w+$/);
		const stored = await fetch(url.replace('http://sign-in.test', auth.url));
		expect([stored.headers.get('content-type'), (await stored.arrayBuffer()).byteLength]).toEqual([type, size]);
	});

	it('answers seeded requests, account dates, per-locale texts and injected failures', async () => {
		const token = await tokenFor('seed@corvane.test');
		const post = (path: string, body: unknown) =>
			fetch(`${api.url}/__fake/${path}`, { method: 'POST', body: JSON.stringify(body) });
		await post('feature-requests', {
			requests: [
				{
					id: 's1',
					title: 'Seeded',
					votes: 2,
					comments: [{ id: 'k', body: 'mine', author_email: 'SEED@corvane.test' }]
				}
			]
		});
		await post('accounts', { email: 'seed@corvane.test', created_at: '2026-02-01T00:00:00Z' });
		await post('legal', { kind: 'privacy', locale: 'en', content: 'English only' });
		await post('faults', { path: '/api/v1/feature-requests/s1/vote', status: 503, times: 1 });

		const detail = await (await call(token, 'GET', '/api/v1/feature-requests/s1')).json();
		expect(detail).toMatchObject({ request: { votes: 2, comments: 1 }, comments: [{ id: 'k', mine: true }] });
		expect((await (await call(token, 'GET', '/api/me')).json()).user.created_at).toBe('2026-02-01T00:00:00Z');
		const text = await (await fetch(`${api.url}/api/v1/legal/privacy?locale=fr`)).json();
		expect(text).toMatchObject({ content: 'English only', locale: 'en' });
		expect((await call(token, 'POST', '/api/v1/feature-requests/s1/vote')).status).toBe(503);
		expect((await call(token, 'POST', '/api/v1/feature-requests/s1/vote')).status).toBe(200);
	});
});
