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
		args: ['--timeline=ready', '--pocket-load-delay-ms=400', '--pocket-load-ms=1200', `--fixture=${fixtureFile(patch)}`]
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

/** The element is at the top of the settings' scroll area, or as near as the area can scroll. */
const landedOn = (page, id) =>
	page.evaluate((target) => {
		const area = document.querySelector('[data-settings-content]');
		const top = document.getElementById(target).getBoundingClientRect().top - area.getBoundingClientRect().top;
		const atBottom = area.scrollTop > 0 && area.scrollTop + area.clientHeight >= area.scrollHeight - 2;
		return Math.abs(top) <= 20 || (atBottom && top > 0 && top < area.clientHeight);
	}, id);

const segment = (page, name, value) => page.locator(`[data-part="item"]:has(input[name="${name}"][value="${value}"])`);

describe('speech recognition tab', { concurrency: false }, () => {
	it('a link with "#vocabulary" lands on the hotwords, still there after 800 ms', async () => {
		const { page, close } = await openSettings('/settings?tab=stt#vocabulary');
		try {
			await page.waitForTimeout(900);
			assert.ok(await landedOn(page, 'vocabulary'));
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
			await page.getByRole('button', { name: 'Try it', exact: true }).click();
			await page.locator('[data-speak-now]').waitFor();
			await page.getByRole('button', { name: 'Stop', exact: true }).click();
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

describe('speech output tab', { concurrency: false }, () => {
	it('a link with "#shut-up-key" lands on the key, still there after 800 ms', async () => {
		const { page, close } = await openSettings('/settings?tab=tts#shut-up-key');
		try {
			await page.waitForTimeout(900);
			assert.ok(await landedOn(page, 'shut-up-key'));
		} finally {
			await close();
		}
	});

	it('a quality change shows the banner through the load, then the new model; a precompute shows its progress', async () => {
		const { page, close } = await openSettings('/settings?tab=tts');
		try {
			await page.locator('[data-pocket-model]').getByText('pocket-tts 1.0 · pocket-tts-standard').waitFor();
			await page.locator('[data-pocket-tts] [data-voice-picker="pocket_tts"]').waitFor();
			await page.locator('[data-pocket-tts] [data-select] input').first().click();
			await page.locator('[data-option="high"]').click();
			await page.locator('[data-pocket-loading]').waitFor();
			await waitForJournal(core, (e) => e.op === 'saveSettings' && e.body?.pocket_tts?.quality === 'high');
			await page.locator('[data-pocket-loading]').waitFor({ state: 'detached', timeout: 10_000 });
			await page.locator('[data-24l-warning]').waitFor();
			assert.match(await page.locator('[data-pocket-model]').textContent(), /pocket-tts-high_24l$/);

			await page.getByRole('button', { name: 'Precompute all custom voices' }).click();
			await page
				.locator('[data-precompute-progress]')
				.getByText(/^Generating voice \d of 3: voice-\d$/)
				.waitFor();
			await page
				.locator('[data-precompute-message]')
				.getByText('Done: 3 voice(s) prepared.')
				.waitFor({ timeout: 10_000 });
			assert.equal((await ops('precomputePocketTtsVoices')).length, 1);
		} finally {
			await close();
		}
	});

	it('a new rule goes first and saves; its written side is previewed as written, its spoken side not', async () => {
		const { page, close } = await openSettings('/settings?tab=tts#pronunciation');
		try {
			const row = page.locator('[data-pronunciation-new]');
			await row.locator('input[name="written"]').fill(' aUEC ');
			await row.locator('input[name="spoken"]').fill('Alpha U E C');
			await row.locator('input[name="spoken"]').press('Enter');
			await waitForJournal(core, (e) => e.op === 'saveSettings' && e.body?.pronunciation?.rules?.length === 1);
			assert.deepEqual((await lastSave()).pronunciation.rules, [{ written: 'aUEC', spoken: 'Alpha U E C' }]);
			const rule = page.locator('[data-pronunciation-rules] [data-pronunciation-row]').first();
			const previews = rule.locator('.voice-preview');
			await previews.nth(0).click();
			const written = await waitForJournal(core, (e) => e.op === 'playPocketTts');
			assert.deepEqual([written[0].query.text, String(written[0].query.as_written)], ['aUEC', 'true']);
			assert.deepEqual(written[0].body.config, { voice: null, speed: 1, output_streaming: true });
			await page.waitForTimeout(1000);
			await rule.locator('.voice-preview').nth(1).click();
			const both = await waitForJournal(core, (e) => e.op === 'playPocketTts' && e.query.text === 'Alpha U E C');
			assert.notEqual(String(both[0].query.as_written), 'true');
			// The preset's rules show, dimmed while it is off.
			const preset = page.locator('[data-pronunciation-preset="star-citizen"][data-on="false"]');
			await preset.waitFor();
			assert.equal(await preset.locator('[data-pronunciation-row]').count(), 2);
		} finally {
			await close();
		}
	});
});
