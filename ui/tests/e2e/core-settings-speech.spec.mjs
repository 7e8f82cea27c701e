// The speech tabs of the settings page against a stand-in of their own, as a client on another loopback address:
// anchors, the engine and its saves, the recognition test, pushed hotwords, and what waits for a save.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { useBrowser } from './harness.mjs';
import { fixtureFile, followLink, serveBuild, startCore, waitForJournal } from './core-harness.mjs';

const newPage = useBrowser();
let site;
let core;

before(async () => {
	site = await serveBuild('127.0.0.2');
	const patch = {
		settings: { star_citizen: { plays: false } },
		// DirectML is offered on Windows only.
		answers: {
			getSystemInfo: { core: { version: '3.2.15', hud_supported: true, cuda_available: false }, os: 'Windows' }
		}
	};
	core = await startCore({
		bind: '127.0.0.2',
		allowOrigins: [site.url],
		args: ['--timeline=ready', `--fixture=${fixtureFile(patch)}`]
	});
});
after(async () => {
	await core?.stop();
	await site?.close();
});
beforeEach(async () => {
	if (core) await core.control('reset');
});

const ops = async (name) => (await core.journal()).filter((entry) => entry.op === name && !entry.ws_in);
const lastSave = async () => (await ops('saveSettings')).at(-1)?.body;

async function openSettings(path) {
	const opened = await newPage();
	await opened.page.addInitScript(() => localStorage.setItem('corvane-ix.spokenLanguage', 'en'));
	await opened.page.goto(site.url + '/');
	await opened.page.waitForURL(/\/configs\/General$/, { timeout: 15_000 });
	await followLink(opened.page, path);
	await opened.page.locator('[data-page="settings"] [data-active-tab]').waitFor();
	return opened;
}

/** The distance of an element's top from the top of the settings' scroll area. */
const offsetInContent = (page, id) =>
	page.evaluate((target) => {
		const area = document.querySelector('[data-settings-content]').getBoundingClientRect();
		return Math.round(document.getElementById(target).getBoundingClientRect().top - area.top);
	}, id);

const segment = (page, name, value) => page.locator(`[data-part="item"]:has(input[name="${name}"][value="${value}"])`);

describe('speech recognition tab', { concurrency: false }, () => {
	it('a link with "#vocabulary" lands on the hotwords, still there after 800 ms', async () => {
		const { page, close } = await openSettings('/settings?tab=stt#vocabulary');
		try {
			await page.waitForTimeout(900);
			assert.ok(Math.abs(await offsetInContent(page, 'vocabulary')) <= 20);
		} finally {
			await close();
		}
	});

	it('engine switches store provider and run_locally; the provider select gives way to a spinner during its save', async () => {
		const { page, close } = await openSettings('/settings?tab=stt');
		try {
			await segment(page, 'stt-mode', 'cloud').click();
			await page.locator('[data-stt-cloud-hints]').waitFor();
			await waitForJournal(core, (e) => e.op === 'saveSettings' && e.body?.stt?.provider === 'corvane_pro');
			assert.equal((await lastSave()).stt.parakeet.run_locally, true);
			await segment(page, 'stt-mode', 'server').click();
			await waitForJournal(core, (e) => e.op === 'saveSettings' && e.body?.stt?.parakeet?.run_locally === false);
			assert.equal((await lastSave()).stt.provider, 'parakeet');

			// The core tests what is stored: the test waits for the save the host field's blur asked for.
			await core.control('delay', { op: 'saveSettings', ms: 1200, times: 1 });
			await page.locator('input[name="parakeet-host"]').fill('10.0.0.7');
			await page.getByRole('button', { name: 'Test Server' }).click();
			const tested = await waitForJournal(core, (e) => e.op === 'testParakeet');
			const saved = (await ops('saveSettings')).find((e) => e.body?.stt?.parakeet?.host === '10.0.0.7');
			assert.ok(tested[0].t_ms >= saved.t_ms + 1100, 'the test went out after the save was answered');

			await segment(page, 'stt-mode', 'local').click();
			await core.control('delay', { op: 'saveSettings', ms: 1500, times: 1 });
			await page.locator('[data-parakeet] [data-select] input').click();
			await page.locator('[data-option="directml"]').click();
			await page.locator('[data-downloading-model]').waitFor();
			await page.locator('[data-parakeet] [data-select]').waitFor();
			assert.equal((await lastSave()).stt.parakeet.execution_provider, 'directml');
		} finally {
			await close();
		}
	});

	it('Try it, Stop and the numbers line', async () => {
		const { page, close } = await openSettings('/settings?tab=stt');
		try {
			await page.getByRole('button', { name: 'Try it' }).click();
			await page.locator('[data-speak-now]').waitFor();
			await page.getByRole('button', { name: 'Stop' }).click();
			const numbers = page.locator('[data-stt-test-numbers]');
			await numbers.waitFor();
			assert.equal(await page.locator('[data-stt-test-text]').textContent(), 'test one two');
			assert.equal(
				await numbers.textContent(),
				'2.1s of speech · transcribed in 180ms · level 40 % · speech score 92 % (needs 50 %)'
			);
		} finally {
			await close();
		}
	});

	it('a typed sensitivity of 5 is stored as 1, with the shown listen-while-speaking', async () => {
		const { page, close } = await openSettings('/settings?tab=stt');
		try {
			const box = page.locator('[data-voice-activation] [data-number-box]');
			await box.fill('5');
			await box.press('Tab');
			const saved = await waitForJournal(core, (e) => e.op === 'saveSettings');
			assert.equal(saved.length, 1);
			assert.equal(saved[0].body.voice_activation.sensitivity, 1);
			assert.equal(saved[0].body.voice_activation.listen_while_speaking, false);
		} finally {
			await close();
		}
	});

	it('hotwords the core pushes while the general tab shows go out with the next save', async () => {
		const { page, close } = await openSettings('/settings?tab=general');
		try {
			await core.control('emit', { message: { command: 'stt_vocabulary_changed', vocabulary: ['Quantum', 'Idris'] } });
			await page.waitForTimeout(300);
			await page.locator(':has(> input[name="debug_mode"]) [data-part="control"]').click();
			await waitForJournal(core, (e) => e.op === 'saveSettings' && e.body?.debug_mode === true);
			assert.deepEqual((await lastSave()).stt.vocabulary, ['Quantum', 'Idris']);
		} finally {
			await close();
		}
	});
});
