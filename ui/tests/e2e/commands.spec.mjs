// Commands, their action recording and the audio library against a stand-in core of its own, from the shared site's
// host (127.0.0.2, a client that is not the master): what each change saves, by the stand-in's journal.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { baseUrl, useBrowser } from './harness.mjs';
import { routeToCore, startFreeStandin, waitForJournal } from './core-harness.mjs';

const newPage = useBrowser();
const origin = () => new URL(baseUrl()).origin;
const pageHost = () => new URL(baseUrl()).hostname;
let core;

before(async () => {
	core = await startFreeStandin({ allowOrigin: origin() });
});
after(() => core?.stop());
beforeEach(() => core.control('reset'));

async function open(path) {
	const tab = await newPage();
	await tab.page.setViewportSize({ width: 1400, height: 900 });
	await tab.context.addInitScript(() => localStorage.setItem('corvane-ix.spokenLanguage', 'en'));
	await routeToCore(tab.context, core, origin(), pageHost());
	await tab.page.goto(`${baseUrl()}${path}`);
	return tab;
}

const openCommands = async () => {
	const tab = await open('/configs/General/edit/Clippy?tab=commands');
	await tab.page.locator('[data-command-list]').waitFor();
	return tab;
};

const post = (route, body) =>
	fetch(`${core.base}/__standin/${route}`, { method: 'POST', body: JSON.stringify(body) }).then((r) => r.text());
const saves = async () => (await core.journal()).filter((e) => e.op === 'saveCorvaneConfig');
const commandIn = (entry, name) => entry.body.corvane_config.commands.find((c) => c.name === name);
const savedActions = async (name) => {
	const all = await saves();
	return all.length ? (commandIn(all.at(-1), name)?.actions ?? null) : null;
};
async function until(test, what, ms = 10_000) {
	for (const end = Date.now() + ms; !(await test());) {
		assert.ok(Date.now() < end, what);
		await new Promise((r) => setTimeout(r, 50));
	}
}

async function answerPrompt(page, text) {
	await page.locator('[data-standard-dialog="prompt"] input').fill(text);
	await page.locator('[data-standard-dialog="prompt"] button[type="submit"]').click();
}

describe('audio library', () => {
	it('lists the library as folders and plays a file from the drawer until it ends', async () => {
		const { page, close } = await open('/configs/General');
		await page.locator('[data-frame="header"] button[aria-label="Audio Library"]').click();
		const drawer = page.locator('[data-drawer="audio-library"]');
		await drawer.locator('[data-folder="folder:alerts"] button').click();
		const player = drawer.locator('[data-player="alerts/alarm.wav"]');
		await player.click();
		const [play] = await waitForJournal(core, (e) => e.op === 'playFromAudioLibrary');
		assert.deepEqual([play.query.name, play.query.path], ['alarm.wav', 'alerts']);
		await player.and(page.locator('[data-playing]')).waitFor();
		// The stand-in's file ends after 600 ms and says so.
		await page.locator('[data-player="alerts/alarm.wav"]:not([data-playing])').waitFor();
		await close();
	});
});

describe('commands', () => {
	it('adds a command, records a hotkey and a macro into it, ignores a recording it did not ask for, adds audio and a skill function', async () => {
		const { page, close } = await openCommands();
		await page.getByRole('button', { name: 'Add Command' }).click();
		await answerPrompt(page, 'Fire Laser');
		const drawer = page.locator('[data-drawer="edit-command"][data-command-name="Fire Laser"]');
		await drawer.waitFor();
		assert.deepEqual(await savedActions('Fire Laser'), []);

		await drawer.locator('[data-add="single"]').click();
		await until(async () => (await savedActions('Fire Laser'))?.length === 1, 'the recorded hotkey is saved');
		assert.deepEqual(await savedActions('Fire Laser'), [{ keyboard: { hotkey: 'ctrl+k', hotkey_codes: [29, 37] } }]);

		const before = (await saves()).length;
		await post('emit', {
			message: { command: 'actions_recorded', actions: [{ keyboard: { hotkey: 'z' } }], binding: null }
		});
		await drawer.locator('[data-add="macro"]').click();
		await page.getByRole('button', { name: 'Stop recording' }).click();
		await until(async () => (await savedActions('Fire Laser'))?.length === 4, 'the macro is saved');
		assert.equal((await saves()).length, before + 1);
		assert.deepEqual((await savedActions('Fire Laser')).slice(1), [
			{ keyboard: { hotkey: 'shift', press: true } },
			{ wait: 0.1 },
			{ keyboard: { hotkey: 'shift', release: true } }
		]);

		await drawer.locator('[data-add="audio"]').click();
		const chooser = page.locator('[data-audio-chooser]');
		await chooser.locator('[data-folder="folder:alerts"] button').click();
		await chooser.locator('[data-file="alerts/alarm.wav"] input[type="checkbox"]').check();
		await page.locator('[data-confirm]').click();
		await until(async () => (await savedActions('Fire Laser'))?.length === 5, 'the audio action is saved');
		assert.deepEqual((await savedActions('Fire Laser'))[4].audio.files, [{ name: 'alarm.wav', path: 'alerts' }]);

		await drawer.locator('[data-add="skill"]').click();
		await drawer.locator('[data-skill-select]').selectOption('Timer');
		await drawer.locator('[data-function-select]').selectOption('set_timer');
		await drawer.locator('[data-parameter="unit"] select').selectOption('min');
		await until(
			async () => (await savedActions('Fire Laser'))?.[5]?.skill_action?.parameters?.unit === 'min',
			'the Timer action is saved'
		);
		assert.deepEqual((await savedActions('Fire Laser'))[5].skill_action, {
			skill_name: 'Timer',
			function_name: 'set_timer',
			parameters: { unit: 'min' }
		});
		await close();
	});

	it('folds two quick edits during a slow save into one follow-up that carries both', async () => {
		const { page, close } = await openCommands();
		await page.locator('[data-command="OpenMap"]').click();
		const drawer = page.locator('[data-drawer="edit-command"]');
		await drawer.waitFor();
		await post('delay', { op: 'saveCorvaneConfig', ms: 1200, times: 1, late: true });
		await drawer.locator('[data-add="wait"]').click();
		await drawer.locator('[data-add="write"]').click();
		await drawer.locator('[data-clear-actions]').waitFor();
		await drawer.locator('#command-description').fill('Opens the star map');
		await drawer.locator('#command-description').blur();
		await until(async () => (await saves()).length >= 2, 'the follow-up is sent');
		await new Promise((r) => setTimeout(r, 400));
		const all = await saves();
		assert.equal(all.length, 2);
		assert.ok(
			all.every((e) => e.overlap === 0),
			'one save at a time'
		);
		const last = commandIn(all[1], 'OpenMap');
		assert.equal(last.description, 'Opens the star map');
		assert.deepEqual(last.actions.slice(1), [{ wait: 0 }, { write: '' }]);
		await close();
	});
});
