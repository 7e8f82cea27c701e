// The settings page against a stand-in of its own, as a client on another loopback address (so no sign-in):
// links into tabs, the URL a choice leaves, saves in order and a refused one, the spoken language, secrets.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { useBrowser } from './harness.mjs';
import { fixtureFile, serveBuild, startCore, waitForJournal } from './core-harness.mjs';

const newPage = useBrowser();
let site;
let core;

async function startWith(patch = {}) {
	await core?.stop();
	core = await startCore({
		bind: '127.0.0.2',
		allowOrigins: [site.url],
		args: ['--timeline=ready', `--fixture=${fixtureFile({ settings: { star_citizen: { plays: false } }, ...patch })}`]
	});
}

before(async () => {
	site = await serveBuild('127.0.0.2');
	await startWith();
});
after(async () => {
	await core?.stop();
	await site?.close();
});
beforeEach(async () => {
	if (core) await core.control('reset');
});

const ops = async (name) => (await core.journal()).filter((entry) => entry.op === name && !entry.ws_in);

/** Follows a link inside the page, as the app's own links do (a new document would look for the core again). */
const follow = (page, href) =>
	page.evaluate((target) => {
		const link = Object.assign(document.createElement('a'), { href: target });
		document.body.append(link);
		link.click();
		link.remove();
	}, href);

/** The start page finds the core on the page's host and opens the configuration; from there a link. */
async function openSettings(path = '/settings') {
	const opened = await newPage();
	await opened.page.addInitScript(() => localStorage.setItem('corvane-ix.spokenLanguage', 'en'));
	await opened.page.goto(site.url + '/');
	await opened.page.waitForURL(/\/configs\/General$/, { timeout: 15_000 });
	await follow(opened.page, path);
	await opened.page.locator('[data-page="settings"] [data-active-tab]').waitFor();
	return opened;
}

/** Flips a switch as a pointer does. */
const toggle = (page, name) => page.locator(`:has(> input[name="${name}"]) [data-part="control"]`).click();

const activeTab = (page) => page.locator('[data-active-tab]').getAttribute('data-active-tab');

describe('settings page', { concurrency: false }, () => {
	it('opens the tab a link names, keeps it for an unknown one and replaces the URL on a choice', async () => {
		const { page, close, errors } = await openSettings('/settings?tab=API-KEYS&prefill=openrouter#anchor');
		try {
			assert.equal(await activeTab(page), 'secrets');
			assert.equal(await page.locator('input[name="secret_name"]').inputValue(), 'openrouter');
			assert.equal(await page.locator('[data-settings-nav] [data-tab]').count(), 7);
			const history = await page.evaluate(() => history.length);
			await page.locator('[data-tab="sound"]').click();
			await page.waitForURL((url) => url.search === '?tab=sound' && url.hash === '');
			assert.equal(await activeTab(page), 'sound');
			assert.equal(await page.evaluate(() => history.length), history);
			// A link while the page is open: a value that names no tab keeps the one shown.
			await follow(page, '/settings?tab=nonsense');
			await page.waitForURL((url) => url.search === '?tab=nonsense');
			assert.equal(await activeTab(page), 'sound');
			// Outside text stays text.
			assert.deepEqual(errors, []);
		} finally {
			await close();
		}
	});

	it('without HUD support shows six tabs, ignores a link to the HUD tab and no OBS line', async () => {
		await startWith({ answers: { getSystemInfo: { core: { version: '3.2.15', hud_supported: false }, os: 'Linux' } } });
		try {
			const { page, close } = await openSettings('/settings?tab=hud');
			try {
				assert.equal(await page.locator('[data-settings-nav] [data-tab]').count(), 6);
				assert.equal(await activeTab(page), 'general');
				await toggle(page, 'streamer_mode');
				await waitForJournal(core, (e) => e.op === 'saveSettings' && e.body?.streamer_mode === true);
				assert.equal(await page.locator('[data-obs-hint]').count(), 0);
			} finally {
				await close();
			}
		} finally {
			await startWith();
		}
	});

	it('two quick switch changes both reach the core, the last whole body carrying both', async () => {
		const { page, close } = await openSettings();
		try {
			await toggle(page, 'debug_mode');
			await toggle(page, 'filler_responses');
			const saves = await waitForJournal(
				core,
				(e) => e.op === 'saveSettings' && e.body?.debug_mode === true && e.body?.filler_responses === true
			);
			assert.ok(saves.length >= 1);
			const all = await ops('saveSettings');
			assert.ok(
				all.every((entry) => !entry.overlap),
				'saves never overlap'
			);
			assert.equal(all.at(-1).body.filler_responses, true);
		} finally {
			await close();
		}
	});

	it('a refused save shows the core reason and the next save sends the change again', async () => {
		await core.control('fail', { op: 'saveSettings', status: 422, detail: 'debug mode is locked', times: 1 });
		const { page, close } = await openSettings();
		try {
			await toggle(page, 'debug_mode');
			await page.getByText('Settings were not saved: debug mode is locked').waitFor();
			await toggle(page, 'show_token_count');
			const saved = await waitForJournal(
				core,
				(e) => e.op === 'saveSettings' && e.body?.debug_mode === true && e.body?.show_token_count === true
			);
			assert.equal(saved.length, 1);
		} finally {
			await close();
		}
	});

	it('choosing Italian saves once and stores the plain code', async () => {
		const { page, close } = await openSettings();
		try {
			await page.locator('[data-language-button="en"]').nth(1).click();
			await page.locator('[data-language-chooser] [data-language="it"]').click();
			await waitForJournal(core, (e) => e.op === 'saveSettings' && e.body?.spoken_language === 'it');
			await page.locator('[data-language-button="it"]').waitFor();
			assert.equal(await page.evaluate(() => localStorage.getItem('corvane-ix.spokenLanguage')), 'it');
			await new Promise((r) => setTimeout(r, 300));
			assert.equal((await ops('saveSettings')).length, 1);
		} finally {
			await close();
		}
	});

	it('a language outside the seven shows what the core set up, and does not save', async () => {
		const { page, close } = await openSettings();
		try {
			await page.locator('[data-language-button="en"]').nth(1).click();
			await page.locator('[data-language-chooser] [data-language="other"]').click();
			const search = page.locator('[data-other-language] input');
			await search.fill('pols');
			await search.press('Enter');
			await page.locator('[data-other-language-result]').waitFor();
			const switched = await page.locator('[data-line="tts-switched"]').textContent();
			assert.match(switched, /Clippy, ATC\.$/);
			await page.getByRole('button', { name: 'Done' }).click();
			await page.locator('[data-language-button="other"]').getByText('Polski').waitFor();
			const set = await ops('setOtherLanguage');
			assert.deepEqual(set.at(-1).body, { code: 'pl', name: 'Polski', english_name: 'Polish' });
			assert.equal(await page.evaluate(() => localStorage.getItem('corvane-ix.spokenLanguage')), 'other');
			assert.equal((await ops('saveSettings')).length, 0);
		} finally {
			await close();
		}
	});

	it('a secret posts the core map with it on top, keeping one the core got meanwhile', async () => {
		const { page, close } = await openSettings('/settings?tab=secrets&prefill=openrouter');
		try {
			// As the sign-in's device token reaches the core: not through this page.
			await fetch(core.base + '/secrets', {
				method: 'POST',
				headers: { 'Content-Type': 'application/json', Origin: site.url },
				body: JSON.stringify({ corvane_device_token: 'token-1' })
			});
			const add = page.getByRole('button', { name: 'Add Secret' });
			await page.locator('input[name="secret_value"]').fill('   ');
			assert.equal(await add.isDisabled(), true);
			await page.locator('input[name="secret_value"]').fill(' sk-or-1 ');
			await add.click();
			const posted = await waitForJournal(core, (e) => e.op === 'postSecrets' && e.body?.openrouter);
			assert.deepEqual(posted.at(-1).body, { corvane_device_token: 'token-1', openrouter: ' sk-or-1 ' });
			await page.locator('[data-secret="openrouter"]').waitFor();
			assert.equal(await page.locator('input[name="secret_name"]').inputValue(), '');
			assert.equal(await page.locator('input[name="secret_value"]').inputValue(), '');
		} finally {
			await close();
		}
	});

	it('a chosen device replaces the audio pair, and the preview waits for that save', async () => {
		const { page, close } = await openSettings('/settings?tab=sound');
		try {
			const input = page.locator('[data-audio-device-selector="input"]');
			await input.getByText('Select device').click();
			// Index 0 is a device like any other.
			await input.locator('#inputDevice-0').check();
			await waitForJournal(core, (e) => e.op === 'saveSettings' && e.body?.audio?.input === 0);
			const output = page.locator('[data-audio-device-selector="output"]');
			await output.getByText('Select device').click();
			await output.locator('#outputDevice-1').check();
			await page.getByRole('button', { name: 'Preview' }).click();
			const played = await waitForJournal(core, (e) => e.op === 'playPocketTts');
			const saves = await ops('saveSettings');
			assert.deepEqual(saves.at(-1).body.audio, { input: 0, output: 1 });
			assert.ok(played[0].seq > saves.at(-1).seq, 'the preview goes out after the save');
			assert.deepEqual(played[0].body.config, { voice: null, speed: 1, output_streaming: true });
			await output.getByText('System default').click();
			await waitForJournal(
				core,
				(e) => e.op === 'saveSettings' && e.body?.audio?.output === null && e.body?.audio?.input === 0
			);
		} finally {
			await close();
		}
	});

	it('Close goes to the current configuration', async () => {
		const { page, close } = await openSettings('/settings?tab=sound');
		try {
			await page.getByRole('button', { name: 'Close' }).click();
			await page.waitForURL((url) => url.pathname === '/configs/General');
		} finally {
			await close();
		}
	});
});
