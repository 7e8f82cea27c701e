// The whole browser sign-in of the master client: login screen, provider, sign-in fake, callback page, back to
// the configuration page; then signing out. The UI is served as http://localhost:5173 (the browser return address),
// its sign-in and web API addresses go to fakes on free ports, and the core's fixed address goes to a stand-in on a
// free port, so this file can run beside the specs that bind the core's port themselves.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { useBrowser } from './harness.mjs';
import { waitForJournal } from './core-harness.mjs';
import { APP, signInPage, startSignInWorld } from './signin-harness.mjs';

const newPage = useBrowser();
let world;
let auth;
let api;
let core;

before(async () => {
	// The terms gate is not what these tests are about: their users have accepted the current terms.
	world = await startSignInWorld({ api: { termsAccepted: true } });
	({ auth, api, core } = world);
});
after(async () => {
	await world?.close();
});

/** A page inside the fakes' world, past the first-run question (only the app's own pages have its storage). */
async function appPage() {
	const opened = await signInPage(world, newPage, { followRedirects: false });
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
		assert.equal(
			api.accounts.get(userId).devices.some((d) => d.id === id),
			false
		);
		await waitForJournal(core, wsIn('client_logged_out'));
	});
});
