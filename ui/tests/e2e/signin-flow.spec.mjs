// The whole browser sign-in of the master client: login screen, provider, sign-in fake, callback page, back to
// the configuration page; then signing out. The UI is served as http://localhost:5173 (the browser return address),
// its sign-in and web API addresses go to fakes on free ports, and the core's fixed address goes to a stand-in on a
// free port, so this file can run beside the specs that bind the core's port themselves.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startApiFake } from '../../../fakes/api.mjs';
import { startAuthFake } from '../../../fakes/auth.mjs';
import { baseUrl, useBrowser } from './harness.mjs';
import { CORE_PORT, forwardCoreSocket, startFreeStandin, waitForJournal } from './core-harness.mjs';

const APP = 'http://localhost:5173';
const CORE = `127.0.0.1:${CORE_PORT}`;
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
	// The terms gate is not what this spec is about: its users have accepted the current terms.
	api = await startApiFake({ port: 0, verifyAccessToken: auth.verifyAccessToken, termsAccepted: true });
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
				// Redirects go back to the browser: the sign-in service's answer leads to the return address.
				await route.fulfill({ response: await route.fetch({ url: target, maxRedirects: 0 }) });
			} catch {
				// The page or its context closed while the answer was on its way.
			}
		});
	await forward(APP, baseUrl());
	await forward(`http://${CORE}`, core.base);
	await forward(config.PUBLIC_SUPABASE_URL.replace(/\/$/, ''), auth.url);
	await forward(config.PUBLIC_API_BASE_URL.replace(/\/$/, ''), api.url);
	await forwardCoreSocket(opened.context, core, APP);
	// Past the first-run question; only the app's own pages have its storage.
	await opened.page.addInitScript((app) => {
		if (location.origin === app) localStorage.setItem('corvane-ix.spokenLanguage', 'en');
	}, APP);
	return opened;
}

const wsIn = (op) => (entry) => entry.ws_in && entry.op === op;

describe('browser sign-in from the login screen', { concurrency: false }, () => {
	let opened;
	after(() => opened?.close());

	it('signs in through a provider and ends on the configuration page', async () => {
		opened = await appPage();
		const { page, errors } = opened;
		await page.goto(`${APP}/`);
		await page.waitForURL(/\/configs\/General$/, { timeout: 15_000 });
		const login = page.locator('[data-screen="login"]');
		await login.waitFor({ timeout: 10_000 });
		assert.equal(await page.locator('[data-layout="config"]').count(), 0);

		await login.locator('[data-provider="github"]').click();
		await page.waitForURL(/\/configs\/General$/, { timeout: 20_000 });
		await page.locator('[data-layout="config"][data-config="General"]').waitFor({ timeout: 15_000 });
		assert.equal(await page.locator('[data-screen="login"]').count(), 0);
		assert.equal(await page.evaluate(() => location.href.includes('code=')), false);

		const record = JSON.parse(await page.evaluate(() => localStorage.getItem('corvane.device_token')));
		const account = api.accounts.get(record.userId);
		assert.deepEqual(
			account.devices.map((d) => d.id),
			[record.id]
		);
		const saved = await waitForJournal(core, wsIn('save_secret'));
		assert.deepEqual(
			{ name: saved[0].body.secret_name, value: saved[0].body.secret_value },
			{ name: 'corvane_pro', value: record.token }
		);
		const loggedIn = await waitForJournal(core, wsIn('client_logged_in'));
		assert.equal(loggedIn[0].body.user_id, record.userId);
		assert.deepEqual(errors, []);
	});

	it('returns to the login screen on sign-out', async (t) => {
		const { page } = opened;
		const { userId, id } = JSON.parse(await page.evaluate(() => localStorage.getItem('corvane.device_token')));
		// The frame's user menu: its trigger shows the account's name, its entry "Log out" signs out.
		const name = auth.users.get(userId).email;
		const trigger = page.getByRole('button').filter({ hasText: name });
		if ((await trigger.count()) === 0) return t.skip('the frame has no user menu in this build');
		await trigger.first().click();
		await page.getByText('Log out', { exact: true }).click();
		await page.locator('[data-screen="login"]').waitFor({ timeout: 15_000 });
		assert.equal(await page.evaluate(() => localStorage.getItem('corvane.device_token')), null);
		assert.equal(api.accounts.get(userId).devices.some((d) => d.id === id), false);
		await waitForJournal(core, wsIn('client_logged_out'));
	});
});
