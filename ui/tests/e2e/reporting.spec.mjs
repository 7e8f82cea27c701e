// Crash reports and usage events of the default build reach the local sinks (fakes/reports.mjs) only: scrubbed,
// one report per crash, nothing once switched off; nothing else leaves loopback. The pages run in the sign-in
// specs' world (free ports, the app as http://localhost:5173), so this file runs beside the shared stand-in.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { useBrowser } from './harness.mjs';
import { APP, signInPage, startSignInWorld } from './signin-harness.mjs';

const newPage = useBrowser();
const SECRET = 'hunter2-correct-horse-battery';
const BEARER = 'eyJhbGciOiJIUzI1NiJ9.payload.signature';
const PROVIDER_KEY = 'sk-ant-api03-' + 'Q'.repeat(40);
let world;
const leftLoopback = [];

before(async () => {
	world = await startSignInWorld({ api: { termsAccepted: true }, fixture: { secrets: { openai: SECRET } } });
});
after(async () => {
	await world?.close();
	assert.deepEqual(leftLoopback, [], 'requests beyond loopback');
});

const loopback = (url) => ['127.0.0.1', 'localhost', '[::1]'].includes(new URL(url).hostname);

/** A page of the world whose requests beyond loopback are aborted and recorded; `storage` is set before the app runs. */
async function appPage(storage = {}) {
	const opened = await signInPage(
		world,
		async () => {
			const made = await newPage();
			// Registered first, so it sees only what none of the world's forwards takes.
			await made.context.route('**', (route) => {
				const url = route.request().url();
				if (loopback(url) || url.startsWith('data:')) return route.continue();
				leftLoopback.push(url);
				return route.abort();
			});
			return made;
		},
		{ followRedirects: false }
	);
	await opened.page.addInitScript(
		([app, entries]) => {
			if (location.origin !== app) return;
			localStorage.setItem('corvane-ix.spokenLanguage', 'en');
			for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, JSON.stringify(value));
		},
		[APP, storage]
	);
	await opened.page.goto(`${APP}/`);
	await opened.page.locator('[data-screen="login"]').waitFor({ timeout: 15_000 });
	return opened;
}

/** A page of `appPage` signed in through the login screen. */
async function signedInPage(storage) {
	const opened = await appPage(storage);
	await opened.page.locator('[data-screen="login"] [data-provider="github"]').click();
	await opened.page.locator('[data-user-menu]').waitFor({ timeout: 20_000 });
	return opened;
}

async function until(read, what, ms = 10_000) {
	const end = Date.now() + ms;
	for (;;) {
		const value = read();
		if (value) return value;
		if (Date.now() > end) throw new Error(`no ${what} within ${ms} ms`);
		await new Promise((r) => setTimeout(r, 100));
	}
}

/** The error events of the crash-report sink whose error's message holds `marker` (breadcrumbs name earlier ones). */
const reportsWith = (marker) =>
	world.reports.crashReports
		.flatMap((envelope) => envelope.items)
		.filter((item) => item.header?.type === 'event' && item.payload.exception?.values?.at(-1)?.value?.includes(marker));

// Two places that throw, as a script of the page: a report's key is where it was thrown.
const CRASHERS = `window.__crashes = {
	first: (m) => setTimeout(() => { throw new Error(m); }),
	second: (m) => setTimeout(() => { throw new Error(m); })
};`;

/** An uncaught error from one of the two places; calls from one place are the same crash. */
async function crash(page, message, place = 'first') {
	if (!(await page.evaluate(() => Boolean(window.__crashes)))) await page.addScriptTag({ content: CRASHERS });
	await page.evaluate(([text, which]) => window.__crashes[which](text), [message, place]);
}

const setErrorReporting = async (enabled) => {
	const answer = await fetch(`${world.core.base}/error-reporting?enabled=${enabled}`, { method: 'POST' });
	assert.equal(answer.ok, true);
};

describe('crash reports and usage events', { concurrency: false }, () => {
	it('sends "App load" and a crash scrubbed of secrets, bearer tokens and provider keys, its repeat not', async () => {
		const { page, close } = await appPage();
		const loads = await until(
			() =>
				world.reports.usageEvents.filter((e) => e.body.eventName === 'App load').length && world.reports.usageEvents,
			'"App load" event'
		);
		assert.equal(loads.find((e) => e.body.eventName === 'App load').appKey, 'A-SH-0000000001');

		await crash(page, `first crash ${SECRET} Authorization: Bearer ${BEARER} key ${PROVIDER_KEY}`);
		const [report] = await until(() => reportsWith('first crash').length && reportsWith('first crash'), 'report');
		const text = JSON.stringify(report.payload);
		for (const leaked of [SECRET, BEARER, PROVIDER_KEY]) assert.equal(text.includes(leaked), false, leaked);
		assert.match(text, /first crash \[secret\] Authorization: Bearer \[redacted\] key sk-ant-api03-\[redacted\]/);
		assert.equal(report.payload.request?.url, `${APP}/configs/General`);

		await crash(page, 'first crash again');
		// A crash from another place marks the moment every earlier report would have arrived.
		await crash(page, 'second crash', 'second');
		await until(() => reportsWith('second crash').length, 'second report');
		assert.equal(reportsWith('first crash').length, 1);
		await close();
	});

	it("after sign-in: what's new once, and crash reports carry the account", async () => {
		const release = { kind: 'release', version: '99.0.0', title: 'Ninety-nine', body: '## New\n\n- Everything' };
		const announcement = { kind: 'announcement', id: 'meetup', title: 'Community meet-up', body: 'Come along.' };
		world.api.state.news = { release, releases: [release], announcements: [announcement] };
		const { page, close } = await signedInPage();
		const dialog = page.getByRole('dialog', { name: 'Ninety-nine' });
		await dialog.waitFor({ timeout: 20_000 });
		await dialog.getByText('v99.0.0').waitFor();
		await dialog.getByRole('button', { name: 'Next' }).click();
		const second = page.getByRole('dialog', { name: 'Community meet-up' });
		await second.getByText("Don't show this again").click();
		await second.getByRole('button', { name: 'Done' }).click();
		await second.waitFor({ state: 'detached' });

		const { userId } = JSON.parse(await page.evaluate(() => localStorage.getItem('corvane.device_token')));
		await crash(page, 'signed-in crash');
		const [report] = await until(
			() => reportsWith('signed-in crash').length && reportsWith('signed-in crash'),
			'report'
		);
		assert.equal(report.payload.user?.id, userId);

		const newsAsked = () => world.api.log.filter((entry) => entry.path === '/api/v1/news').length;
		const before = newsAsked();
		await page.reload();
		await until(() => newsAsked() > before, 'news request after the reload', 20_000);
		await page.locator('[data-layout="config"]').waitFor();
		await new Promise((r) => setTimeout(r, 500));
		assert.equal(await page.getByRole('dialog').count(), 0);
		await close();
	});

	it('after sign-in: about and changelog from the menu, without an update box in a browser', async () => {
		world.api.state.news = { release: null, releases: [], announcements: [] };
		world.api.state.changelog = [
			{ kind: 'release', version: '99.0.0', title: 'Coming', body: '## Added\n\n- Later things' },
			{ kind: 'release', version: '3.2.15', title: 'Current', body: '## Fixed\n\n- Present things' },
			{ kind: 'release', version: '3.1.0', title: 'Past', body: '## Added\n\n- Old things' }
		];
		const { page, close, errors } = await signedInPage();
		const choose = async (entry) => {
			await page.locator('[data-user-menu] > button').click();
			await page.locator(`[role="menuitem"][data-value="${entry}"]`).click();
		};

		await choose('about');
		const about = page.locator('[data-about]');
		await about.getByText('Version 3.2.15').waitFor();
		assert.equal(await about.locator('[data-about-update]').count(), 0);
		await about.getByRole('link', { name: 'Request feature' }).click();
		await page.waitForURL(/\/feature-requests$/);
		await about.waitFor({ state: 'detached' });

		await choose('changelog');
		const card = page.locator('[data-changelog]');
		await card.getByRole('heading', { name: 'Current' }).waitFor();
		await card.getByText("What's new in Corvane IX").waitFor();
		await card.getByRole('button', { name: 'Newer version' }).click();
		await card.getByRole('heading', { name: 'Coming' }).waitFor();
		await card.getByText('Coming with the update').waitFor();
		assert.equal(await card.getByRole('button', { name: 'Newer version' }).isDisabled(), true);
		await card.getByRole('button', { name: 'Older version' }).click();
		await card.getByRole('button', { name: 'Older version' }).click();
		await card.getByText('Earlier in Corvane IX').waitFor();
		assert.equal(world.api.log.filter((entry) => entry.path === '/api/v1/changelog').length, 1);
		assert.deepEqual(errors, []);
		await close();
	});

	it('sends neither with crash reports switched off and analytics off', async () => {
		await setErrorReporting(false);
		world.reports.crashReports.length = 0;
		world.reports.usageEvents.length = 0;
		const { page, close } = await appPage({ 'corvane-ix.disableUserAnalytics': true });
		await crash(page, 'crash while off');
		await new Promise((r) => setTimeout(r, 1500));
		assert.deepEqual(world.reports.crashReports, []);
		assert.deepEqual(world.reports.usageEvents, []);
		await close();
	});
});
