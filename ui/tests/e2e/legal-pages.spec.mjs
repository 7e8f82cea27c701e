// Pages of a client that is not the master client (served from 127.0.0.2, no sign-in): the legal texts come from
// the web API fake, once per run; the imprint's back link leads to the settings; without a session the board
// cannot load and the account page shows only its header.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startApiFake } from '../../../fakes/api.mjs';
import { baseUrl, useBrowser } from './harness.mjs';
import { buildConfig } from './signin-harness.mjs';

const newPage = useBrowser();
let api;
let config;

before(async () => {
	config = await buildConfig();
	api = await startApiFake({ port: 0 });
});
after(async () => {
	await api?.close();
});

async function lanPage(path) {
	const opened = await newPage();
	const from = config.PUBLIC_API_BASE_URL.replace(/\/$/, '');
	await opened.context.route(`${from}/**`, async (route) =>
		route.fulfill({ response: await route.fetch({ url: api.url + route.request().url().slice(from.length) }) })
	);
	await opened.page.goto(baseUrl() + path);
	return opened;
}

/** A navigation inside the running UI (the router's, not a new page load). */
const follow = (page, path) =>
	page.evaluate((href) => {
		const link = Object.assign(document.createElement('a'), { href });
		document.body.append(link);
		link.click();
	}, path);

describe('legal pages', () => {
	it('ask the web API once per document and run; Back goes back in the history', async () => {
		const { page, errors, close } = await lanPage('/privacy');
		await page.locator('[data-page="privacy"] [data-legal-text]').getByText('Local privacy text.').waitFor();
		await follow(page, '/terms');
		await page.locator('[data-page="terms"] [data-legal-text][lang="en"]').waitFor();
		await page.getByRole('button', { name: 'Back' }).click();
		await page.waitForURL(/\/privacy$/);
		await page.goForward();
		await page.locator('[data-page="terms"] [data-legal-text]').waitFor();
		const asked = (kind) => api.log.filter((e) => e.path === `/api/v1/legal/${kind}`).length;
		assert.deepEqual([asked('terms'), asked('privacy')], [1, 1]);

		await follow(page, '/imprint');
		const imprint = page.locator('[data-page="imprint"] [lang="de"]');
		await imprint.getByRole('heading', { name: 'Impressum' }).waitFor();
		assert.match(await imprint.locator('a[href^="mailto:"]').getAttribute('href'), /^mailto:[^@\s]+@[^@\s]+$/);
		await page.getByRole('link', { name: 'Back' }).click();
		await page.waitForURL(/\/settings$/);
		assert.deepEqual(errors, []);
		await close();
	});
});

describe('a client without a session', () => {
	it('sees the board fail to load and an account page with its header only', async () => {
		const { page, close } = await lanPage('/feature-requests');
		await page.locator('[data-board-state="failed"]').getByText('Could not load the feature requests.').waitFor();
		await follow(page, '/account');
		await page.locator('[data-page="account"] h1').getByText('Account').waitFor();
		await page.waitForFunction(() => !document.querySelector('[data-page="account"] [data-progress-indicator]'));
		assert.equal(await page.locator('[data-page="account"] [data-card], [data-page="account"] button').count(), 1);
		assert.ok(!api.log.some((e) => e.path.startsWith('/api/v1/feature-requests') || e.path === '/api/me'));
		await close();
	});
});
