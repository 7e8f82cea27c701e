// Browser sign-in through the local fakes. The UI is served as http://localhost:5173 (the fixed browser return
// address) by routing that origin to the server under test, and the build's sign-in and web API addresses are
// routed to fakes started here on free loopback ports. The core's fixed address goes to a stand-in on a free port:
// without a core the frame sends every page but the start page back to it before the callback page runs.
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { after, before, describe, it } from 'node:test';
import { startApiFake } from '../../../fakes/api.mjs';
import { startAuthFake } from '../../../fakes/auth.mjs';
import { baseUrl, useBrowser } from './harness.mjs';
import { CORE_PORT, forwardCoreSocket, startFreeStandin } from './core-harness.mjs';

const APP = 'http://localhost:5173';
// What the build falls back to without configuration (lib/config/public.ts).
const DEFAULTS = {
	PUBLIC_SUPABASE_URL: 'http://127.0.0.1:54321',
	PUBLIC_SUPABASE_ANON_KEY: 'corvane-local-anon-key',
	PUBLIC_API_BASE_URL: 'http://127.0.0.1:54322'
};

const newPage = useBrowser();
let auth;
let api;
let config;
let core;

async function buildConfig() {
	const text = await (await fetch(`${baseUrl()}/_app/env.js`)).text();
	const { env } = await import(`data:text/javascript,${encodeURIComponent(text)}`);
	return Object.fromEntries(Object.entries(DEFAULTS).map(([key, fallback]) => [key, env[key]?.trim() || fallback]));
}

before(async () => {
	config = await buildConfig();
	auth = await startAuthFake({ port: 0, anonKey: config.PUBLIC_SUPABASE_ANON_KEY });
	api = await startApiFake({ port: 0, verifyAccessToken: auth.verifyAccessToken });
	core = await startFreeStandin({ allowOrigin: APP });
});
after(async () => {
	await auth?.close();
	await api?.close();
	await core?.stop();
});

/** A page whose app origin, core, sign-in service and web API are the server under test, the stand-in and the fakes. */
async function appPage() {
	const opened = await newPage();
	const forward = (from, to) =>
		opened.context.route(`${from}/**`, async (route) => {
			const target = to + route.request().url().slice(from.length);
			try {
				await route.fulfill({ response: await route.fetch({ url: target }) });
			} catch {
				// The page or its context closed while the answer was on its way.
			}
		});
	await forward(APP, baseUrl());
	await forward(`http://127.0.0.1:${CORE_PORT}`, core.base);
	await forward(config.PUBLIC_SUPABASE_URL.replace(/\/$/, ''), auth.url);
	await forward(config.PUBLIC_API_BASE_URL.replace(/\/$/, ''), api.url);
	await forwardCoreSocket(opened.context, core, APP);
	return opened;
}

const verifierKey = () => `sb-${new URL(config.PUBLIC_SUPABASE_URL).hostname.split('.')[0]}-auth-token-code-verifier`;
const sessionKey = () => `sb-${new URL(config.PUBLIC_SUPABASE_URL).hostname.split('.')[0]}-auth-token`;

/**
 * Starts a flow as the login screen does (a verifier in the page's storage, its challenge at /authorize) and
 * plays the browser's part at the service; answers the return address.
 */
async function startFlow(page) {
	const verifier = randomBytes(32).toString('base64url');
	const challenge = createHash('sha256').update(verifier).digest('base64url');
	await page.goto(`${APP}/auth/callback`);
	await page.evaluate(([key, value]) => localStorage.setItem(key, JSON.stringify(value)), [verifierKey(), verifier]);
	const authorize = `${auth.url}/auth/v1/authorize?provider=google&redirect_to=${encodeURIComponent(`${APP}/auth/callback`)}&code_challenge=${challenge}&code_challenge_method=s256`;
	const answer = await fetch(authorize, { redirect: 'manual' });
	return answer.headers.get('location');
}

const storage = (page) => page.evaluate(() => ({ ...localStorage }));

describe('browser sign-in', () => {
	it('completes on the callback page: session kept, device token made, address cleaned', async () => {
		const { page, close, errors } = await appPage();
		const callback = await startFlow(page);
		assert.match(callback, /^http:\/\/localhost:5173\/auth\/callback\?code=/);
		await page.goto(callback);
		await page.waitForURL(`${APP}/`);
		const stored = await storage(page);
		assert.ok(stored[sessionKey()], 'the session is kept in local storage');
		assert.equal(stored[verifierKey()], undefined);
		const record = JSON.parse(stored['corvane.device_token']);
		assert.deepEqual(Object.keys(record), ['id', 'token', 'userId']);
		const account = api.accounts.get(record.userId);
		assert.deepEqual(
			account.devices.map((d) => [d.id, d.name]),
			[[record.id, 'Corvane on Linux']]
		);
		assert.equal(await page.evaluate(() => location.href.includes('code=')), false);
		assert.deepEqual(errors, []);
		await close();
	});

	it('does not take up tokens handed over in the fragment', async () => {
		const { page, close } = await appPage();
		// A real session of another sign-in, offered through the fragment.
		const other = await appPage();
		const otherCallback = await startFlow(other.page);
		await other.page.goto(otherCallback);
		await other.page.waitForURL(`${APP}/`);
		const leaked = JSON.parse((await storage(other.page))[sessionKey()]);
		await other.close();

		const before = auth.log.length;
		await page.goto(`${APP}/auth/callback#access_token=${leaked.access_token}&refresh_token=${leaked.refresh_token}`);
		await page.waitForURL(`${APP}/`);
		const stored = await storage(page);
		assert.equal(stored[sessionKey()], undefined);
		assert.equal(stored['corvane.device_token'], undefined);
		assert.deepEqual(
			auth.log.slice(before).filter((e) => e.path === '/auth/v1/user' || e.grant),
			[]
		);
		await close();
	});

	it('stays signed out with a spent link', async () => {
		const { page, close } = await appPage();
		const callback = await startFlow(page);
		await page.goto(callback);
		await page.waitForURL(`${APP}/`);
		await page.evaluate(() => localStorage.clear());
		await startFlow(page);
		await page.goto(callback);
		await page.waitForURL(`${APP}/`);
		assert.equal((await storage(page))[sessionKey()], undefined);
		await close();
	});
});
