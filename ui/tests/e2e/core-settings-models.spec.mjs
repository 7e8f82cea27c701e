// The general tab's Support Model and Decision Model cards against a stand-in of their own, from another loopback
// address: the local download to ready, Detect, "Add key" and the server's model list after a slow save.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { useBrowser } from './harness.mjs';
import { fixtureFile, followLink, serveBuild, startCore, waitForJournal } from './core-harness.mjs';

const newPage = useBrowser();
let site;
let core;

before(async () => {
	site = await serveBuild('127.0.0.2');
	const settings = {
		star_citizen: { plays: false, game_path: 'C:/Games/StarCitizen' },
		hud_server: { enabled: true, host: '127.0.0.1', port: 7862, screen: 1, framerate: 60 },
		decision_model: { enabled: true, commands: true, corvane_choice: true, vocabulary: true, skills: true }
	};
	core = await startCore({
		bind: '127.0.0.2',
		allowOrigins: [site.url],
		args: ['--timeline=ready', `--fixture=${fixtureFile({ settings })}`]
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

async function openTab(tab, ready) {
	const opened = await newPage();
	await opened.page.addInitScript(() => localStorage.setItem('corvane-ix.spokenLanguage', 'en'));
	await opened.page.goto(site.url + '/');
	await opened.page.waitForURL(/\/configs\/General$/, { timeout: 15_000 });
	await followLink(opened.page, '/settings?tab=' + tab);
	await opened.page.locator(ready).waitFor();
	return opened;
}

const openGeneral = () => openTab('general', '[data-local-ai]');
const toggle = (page, name) => page.locator(`:has(> input[name="${name}"]) [data-part="control"]`).click();

const segment = (page, scope, text) => page.locator(scope).getByText(text, { exact: true }).click();

describe('support and decision model cards', { concurrency: false }, () => {
	it('local without files: Download Models runs to ready, the status read 2 s apart', async () => {
		const { page, close } = await openGeneral();
		try {
			const block = page.locator('[data-local-ai]');
			await page.locator('[data-not-downloaded]').waitFor();
			const before = (await core.journal()).at(-1)?.seq ?? 0;
			await page.locator('[data-not-downloaded]').getByRole('button').click();
			await page.locator('[data-downloading]').waitFor();
			await block.and(page.locator('[data-download-state="ready"]')).waitFor({ timeout: 15_000 });
			const reads = (await ops('getLocalAiStatus')).filter((entry) => entry.seq > before);
			assert.ok(reads.length >= 2);
			for (let i = 1; i < reads.length; i++) assert.ok(reads[i].t_ms - reads[i - 1].t_ms >= 1900);
			assert.equal((await ops('downloadLocalAiModels')).at(-1).query?.support ?? 'true', 'true');
			// Ready unlocks the tests.
			assert.equal(await block.locator('[data-test-button] button').first().isDisabled(), false);
		} finally {
			await close();
		}
	});

	it('Detect in Remote mode stores the size the core found', async () => {
		const { page, close } = await openGeneral();
		try {
			await segment(page, '[data-local-ai]', 'Remote');
			const host = page.locator('input[name="support-remote-host"]');
			await host.fill('http://10.0.0.9');
			await host.blur();
			await page.getByRole('button', { name: 'Detect' }).click();
			await page.getByText('Detected: 8,192 tokens').waitFor();
			const saved = await waitForJournal(core, (e) => e.op === 'saveSettings' && e.body?.llama_cpp?.n_ctx === 8192);
			assert.equal(saved.at(-1).body.llama_cpp.mode, 'server');
			assert.equal(saved.at(-1).body.llama_cpp.support_remote_host, 'http://10.0.0.9');
		} finally {
			await close();
		}
	});

	it('Add key opens the secrets tab prepared for the OpenRouter key', async () => {
		const { page, close } = await openGeneral();
		try {
			await page.locator('[data-key-missing]').getByRole('button', { name: 'Add key' }).click();
			await page.locator('[data-active-tab="secrets"]').waitFor();
			assert.equal(await page.locator('input[name="secret_name"]').inputValue(), 'openrouter');
		} finally {
			await close();
		}
	});

	it('the server list after the address is left comes from the new address, even behind a slow save', async () => {
		const { page, close } = await openGeneral();
		try {
			await segment(page, '[data-decision-model]', 'Remote');
			await waitForJournal(core, (e) => e.op === 'saveSettings' && e.body?.decision_model?.provider === 'server');
			await core.control('delay', { op: 'saveSettings', ms: 800, late: true });
			const endpoint = page.locator('input[name="decision-model-server-endpoint"]');
			await endpoint.fill('http://10.1.2.3:8000/v1');
			await endpoint.blur();
			await page
				.locator('#decision-model-server-models option[value="decision-small@10.1.2.3:8000"]')
				.waitFor({ state: 'attached' });
			const save = (await ops('saveSettings')).at(-1);
			const list = (await ops('getDecisionModelServerModels')).at(-1);
			assert.equal(save.body.decision_model.server.endpoint, 'http://10.1.2.3:8000/v1');
			assert.ok(list.seq > save.seq);
		} finally {
			await close();
		}
	});

	it('plays on and off: the core switches, the page takes its fresh game settings and saves them', async () => {
		const { page, close } = await openTab('starcitizen', '[data-starcitizen-tab]');
		try {
			const before = (await core.journal()).at(-1)?.seq ?? 0;
			await toggle(page, 'sc-plays');
			const saved = await waitForJournal(core, (e) => e.op === 'saveSettings' && e.seq > before);
			const after = (await core.journal()).filter((e) => e.seq > before && !e.ws_in).map((e) => e.op);
			const plays = after.indexOf('setPlaysStarCitizen');
			assert.ok(plays >= 0 && plays < after.indexOf('getSettings', plays));
			assert.ok(after.indexOf('getSettings', plays) < after.indexOf('saveSettings'));
			assert.deepEqual(saved[0].body.stt.presets, ['star_citizen']);
			assert.deepEqual(saved[0].body.pronunciation.presets, ['star_citizen']);
			assert.equal(saved[0].body.star_citizen.plays, true);

			// A status the core sends shows at once.
			const status = page.locator('[data-gamelog-status]');
			await status.getByText('This folder has no LIVE or PTU in it', { exact: false }).waitFor();
			const emit = (active) =>
				core.control('emit', {
					message: {
						command: 'sc_gamelog_state_changed',
						status: {
							running: true,
							game_path_found: true,
							environments: ['LIVE'],
							active_environment: active,
							rules_version: '8'
						}
					}
				});
			await emit('LIVE');
			await status.getByText('Reading LIVE').waitFor();

			const mark = (await core.journal()).at(-1)?.seq ?? 0;
			await toggle(page, 'sc-plays');
			await waitForJournal(
				core,
				(e) => e.op === 'saveSettings' && e.seq > mark && e.body?.star_citizen?.plays === false
			);
			assert.equal(await status.count(), 0);
			await emit('PTU');
			assert.equal(await page.getByText('Reading PTU').count(), 0);
		} finally {
			await close();
		}
	});

	it('HUD profiles: a drag is one update, a chip at once, delete after confirming, leaving ends the preview', async () => {
		const { page, close } = await openTab('hud', '[data-hud-profiles]');
		try {
			const since = async (seq, op) => (await ops(op)).filter((e) => e.seq > seq);
			const last = async () => (await core.journal()).at(-1)?.seq ?? 0;
			await page.locator('[data-profile-tab="hp-streaming"]').click();
			await page.locator('[data-hud-profiles][data-selected="hp-streaming"]').waitFor();

			let mark = await last();
			const thumb = page.locator('[data-hud-slider="font_size"] [role="slider"]');
			await thumb.focus();
			for (let i = 0; i < 6; i++) await thumb.press('ArrowRight');
			const put = await waitForJournal(core, (e) => e.op === 'updateHudProfile' && e.seq > mark);
			await new Promise((r) => setTimeout(r, 500));
			assert.equal((await since(mark, 'updateHudProfile')).length, 1);
			assert.equal(put[0].path, '/hud/profiles/hp-streaming');
			assert.equal(put[0].body.style.font_size, 20);

			mark = await last();
			await page.locator('[data-chip="General"]').click();
			const chip = await waitForJournal(core, (e) => e.op === 'updateHudProfile' && e.seq > mark);
			assert.deepEqual(chip[0].body.configs.sort(), ['General', 'Star Citizen']);

			await page.locator('[data-hud-profiles]').getByRole('button', { name: 'Delete profile' }).click();
			await page.getByRole('button', { name: 'Confirm' }).click();
			await waitForJournal(core, (e) => e.op === 'deleteHudProfile' && e.path === '/hud/profiles/hp-streaming');
			await page.locator('[data-hud-profiles][data-selected="hp-default"]').waitFor();

			await page.locator('[data-hud-profiles]').getByRole('button', { name: 'Show preview' }).click();
			await waitForJournal(core, (e) => e.op === 'setHudProfilePreview' && e.body?.enabled === true);
			await page.locator('[data-tab="sound"]').click();
			const ended = await waitForJournal(core, (e) => e.op === 'setHudProfilePreview' && e.body?.enabled === false);
			assert.equal(ended[0].path, '/hud/profiles/hp-default/preview');
		} finally {
			await close();
		}
	});
});
