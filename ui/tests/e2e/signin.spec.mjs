// Browser sign-in through the local fakes. The UI is served as http://localhost:5173 (the fixed browser return
// address) by routing that origin to the server under test, and the build's sign-in and web API addresses are
// routed to fakes started here on free loopback ports. The core's fixed address goes to a stand-in on a free port:
// without a core the frame sends every page but the start page back to it before the callback page runs.
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { after, before, describe, it } from 'node:test';
import { useBrowser } from './harness.mjs';
import { APP, signInPage, startSignInWorld } from './signin-harness.mjs';

const newPage = useBrowser();
let world;
let auth;
let api;
let config;

before(async () => {
	world = await startSignInWorld();
	({ auth, api, config } = world);
});
after(async () => {
	await world?.close();
});

const appPage = () => signInPage(world, newPage);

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
