// The configuration layout against a stand-in core of its own (on a free port, the page's core address routed to
// it), so its channel changes and resets never reach the other specs' shared core.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { baseUrl, useBrowser } from './harness.mjs';
import { forwardCoreSocket, routeToCore, startFreeStandin, waitForJournal } from './core-harness.mjs';
import { buildKitPage } from './kit-page/build.mjs';

const newPage = useBrowser();
const origin = () => new URL(baseUrl()).origin;
const pageHost = () => new URL(baseUrl()).hostname;
let core;

before(async () => {
	// Single recordings stay open, so the recorder's key pad answers them.
	core = await startFreeStandin({ allowOrigin: origin(), args: ['--record-delay-ms=60000'] });
});
after(() => core?.stop());
beforeEach(() => core.control('reset'));

/** A page of the app from the shared site, talking to this file's core; its main-frame URLs are recorded. */
async function open(path = '/configs/General', { width = 1280 } = {}) {
	const tab = await newPage();
	await tab.page.setViewportSize({ width, height: 800 });
	// The first run is behind this user, so the start page goes straight on to the current channel.
	await tab.context.addInitScript(() => localStorage.setItem('corvane-ix.spokenLanguage', 'en'));
	await routeToCore(tab.context, core, origin(), pageHost());
	const urls = [];
	tab.page.on('framenavigated', (frame) => frame === tab.page.mainFrame() && urls.push(new URL(frame.url()).pathname));
	await tab.page.goto(baseUrl() + path);
	await tab.page.locator('[data-sidebar]').waitFor();
	return { ...tab, urls };
}

const calls = async (op) => (await core.journal()).filter((e) => e.op === op);
/** The calls of `op` once there are `count` of them. */
async function waitForCalls(op, count) {
	for (const until = Date.now() + 10_000; ;) {
		const found = await calls(op);
		if (found.length >= count || Date.now() > until) return found;
		await new Promise((r) => setTimeout(r, 50));
	}
}
const names = (locator, attribute) => locator.evaluateAll((els, a) => els.map((e) => e.getAttribute(a)), attribute);
const row = (page, name) => page.locator(`[data-config-row="${name}"]`);
const corvane = (page, name) => page.locator(`[data-corvane-row="${name}"]`);

/** Types into the open name field and commits it with Enter. */
async function typeName(page, text) {
	const field = page.locator('[data-name-field]');
	await field.fill(text);
	await field.press('Enter');
}

async function landsHome(tab, target = '/configs/General') {
	await tab.page.waitForURL((url) => url.pathname === target && tab.urls.includes('/'));
	await tab.page.locator('[data-sidebar]').waitFor();
}

describe('configuration layout', () => {
	it('lists live channels sorted with the default starred, and the live Corvanes with their states', async () => {
		const { page, errors, close } = await open();
		assert.deepEqual(await names(page.locator('[data-config-row]'), 'data-config-row'), ['General', 'Star Citizen']);
		assert.equal(await row(page, 'General').locator('[data-default]').count(), 1);
		assert.equal(await row(page, 'General').getAttribute('data-current'), 'true');
		assert.deepEqual(await names(page.locator('[data-corvane-row]'), 'data-corvane-row'), ['Clippy', 'Sparky']);

		const emit = (message) =>
			core.control('emit', { message: { command: 'log', text: '', log_type: 'info', ...message } });
		await emit({ tag: 'recording_started', source_name: 'Clippy' });
		await corvane(page, 'Clippy').locator('[data-recording]').waitFor();
		await emit({ tag: 'playback_started', source_name: 'Sparky' });
		await corvane(page, 'Sparky').locator('[data-speaking]').waitFor();
		assert.equal(await page.locator('[data-unread]').count(), 0);
		await corvane(page, 'Clippy').locator('button').first().click();
		await emit({ text: 'hi', log_type: 'localmodel', corvane_name: 'Sparky', source: 'corvane' });
		assert.equal(await corvane(page, 'Sparky').locator('[data-unread]').textContent(), '1');
		assert.deepEqual(errors, []);
		await close();
	});

	it('a late loadConfig shows the loading panel and ignores clicks until the core answers', async () => {
		await core.control('delay', { op: 'loadConfig', ms: 1500, times: 1, late: true });
		const { page, close } = await open();
		await row(page, 'Star Citizen').locator('button').first().click();
		const panel = page.locator('[data-loading-panel]');
		await panel.waitFor();
		assert.equal(await panel.locator('h1').textContent(), 'Star Citizen');
		assert.match(await panel.textContent(), /push-to-talk/);
		assert.equal(await page.locator('[data-corvane-row]').count(), 0);
		await row(page, 'General').locator('button').first().click({ force: true });
		await page.waitForURL((url) => url.pathname === '/configs/Star%20Citizen');
		await panel.waitFor({ state: 'detached' });
		assert.equal((await calls('loadConfig')).length, 1);
		await close();
	});

	it('creates, renames, duplicates, makes default and deletes a channel, each time by way of "/"; refused names call nothing', async () => {
		const tab = await open();
		const { page } = tab;
		const toast = (text) => page.locator('[data-toast][data-type="error"]', { hasText: text });
		await page.locator('[data-action="add-config"]').click();
		for (const [text, message] of [
			['general', "A Channel named 'general' already exists."],
			['-bad', 'The name can only contain letters, numbers, spaces and hyphens.'],
			['snake_case', 'The name can only contain letters, numbers, spaces and hyphens.']
		]) {
			await typeName(page, text);
			await toast(message).first().waitFor();
		}
		assert.equal((await calls('createConfig')).length, 0);
		await typeName(page, 'Alpha');
		await landsHome(tab);
		assert.equal((await calls('createConfig'))[0].query.config_name, 'Alpha');

		const act = async (name, action) => {
			tab.urls.length = 0;
			await row(page, name).hover();
			await row(page, name).locator(`[data-action="${action}"]`).click();
		};
		await act('Alpha', 'rename');
		await typeName(page, 'star citizen');
		await toast("A Channel named 'star citizen' already exists.").waitFor();
		assert.equal((await calls('renameConfig')).length, 0);
		await typeName(page, 'ALPHA');
		await landsHome(tab);
		assert.equal((await calls('renameConfig'))[0].query.new_name, 'ALPHA');

		await act('ALPHA', 'duplicate');
		assert.equal(await page.locator('[data-name-field]').inputValue(), 'ALPHA Copy');
		await typeName(page, 'alpha');
		await toast("A Channel named 'alpha' already exists.").waitFor();
		await typeName(page, 'ALPHA Copy');
		await landsHome(tab);
		assert.equal((await calls('duplicateConfig'))[0].body.new_name, 'ALPHA Copy');

		await act('ALPHA', 'default');
		await landsHome(tab);
		await row(page, 'ALPHA').locator('[data-default]').waitFor();

		await act('ALPHA Copy', 'delete');
		await page.locator('[data-standard-dialog="confirm"] button[type="submit"]').click();
		await landsHome(tab);
		assert.equal((await calls('deleteConfig'))[0].body.name, 'ALPHA Copy');
		assert.deepEqual(await names(page.locator('[data-config-row]'), 'data-config-row'), [
			'ALPHA',
			'General',
			'Star Citizen'
		]);
		await tab.close();
	});

	it('offers no Delete while there is a single channel', async () => {
		await fetch(`${core.base}/config`, {
			method: 'DELETE',
			headers: { 'Content-Type': 'application/json' },
			body: JSON.stringify({ name: 'Star Citizen' })
		});
		const { page, close } = await open();
		await row(page, 'General').hover();
		assert.equal(await row(page, 'General').locator('[data-action="rename"]').count(), 1);
		assert.equal(await page.locator('[data-action="delete"]').count(), 0);
		await close();
	});

	it('a new Corvane lands in its editor', async () => {
		const { page, close } = await open();
		await page.locator('[data-action="add-corvane"]').click();
		await typeName(page, 'Robo 2');
		await page.waitForURL((url) => url.pathname === '/configs/General/edit/Robo%202');
		const [added] = await calls('addNewCorvane');
		assert.equal(added.query.avatar, 'avatar-default');
		assert.equal(added.body.corvane_config.name, 'Robo 2');
		await close();
	});

	it('mute and unmute save 0, then the remembered 0.7, one save at a time', async () => {
		const { page, close } = await open();
		const clippy = corvane(page, 'Clippy');
		await clippy.hover();
		await clippy.locator('[data-action="mute"]').click();
		await clippy.locator('[data-muted]').waitFor();
		await clippy.locator('[data-action="mute"]').click();
		await clippy.locator('[data-muted]').waitFor({ state: 'detached' });
		const saves = await waitForCalls('saveCorvaneConfig', 2);
		assert.deepEqual(
			saves.map((s) => [s.body.corvane_config.sound.volume, s.query.silent, s.overlap]),
			[
				[0, 'true', 0],
				[0.7, 'true', 0]
			]
		);
		await close();
	});

	it('the ⭐ moves to another Corvane and off again, and a reload shows no star', async () => {
		const settings = await (await fetch(`${core.base}/settings`)).json();
		settings.voice_activation.enabled = true;
		await fetch(`${core.base}/settings`, {
			method: 'POST',
			headers: { 'Content-Type': 'application/json' },
			body: JSON.stringify(settings)
		});
		const { page, close } = await open();
		const starred = () => names(page.locator('[data-corvane-row]:has([data-star])'), 'data-corvane-row');
		assert.deepEqual(await starred(), ['Clippy']);
		const sparky = corvane(page, 'Sparky');
		await sparky.hover();
		await sparky.locator('[data-action="star"]').click();
		await sparky.locator('[data-star]').waitFor();
		assert.deepEqual(await starred(), ['Sparky']);
		await sparky.locator('[data-action="star"]').click();
		await sparky.locator('[data-star]').waitFor({ state: 'detached' });
		await page.reload();
		await corvane(page, 'Clippy').waitFor();
		assert.deepEqual(await starred(), []);
		assert.equal((await calls('setDefaultCorvane')).length, 2);
		await close();
	});

	it('duplicates a Corvane into another channel and opens the copy', async () => {
		const { page, close } = await open();
		await corvane(page, 'Clippy').hover();
		await corvane(page, 'Clippy').locator('[data-action="duplicate"]').click();
		const form = page.locator('[data-duplicate-corvane]');
		assert.equal(await form.locator('input[name="name"]').inputValue(), 'Clippy Copy');
		await form.locator('select[name="target"] option[value="Star Citizen"]').waitFor({ state: 'attached' });
		await form.locator('select[name="target"]').selectOption('Star Citizen');
		await page.getByRole('button', { name: 'Duplicate', exact: true }).click();
		await page.waitForURL((url) => url.pathname === '/configs/Star%20Citizen/edit/Clippy%20Copy');
		const [copy] = await calls('duplicateCorvane');
		assert.deepEqual([copy.body.target_config_dir.name, copy.body.new_name], ['Star Citizen', 'Clippy Copy']);
		await close();
	});

	it('keeps a dragged width across reloads and collapses on a narrow window', async () => {
		const { page, close } = await open();
		const width = () => page.locator('[data-sidebar]').evaluate((el) => el.getBoundingClientRect().width);
		assert.equal(await width(), 200);
		const box = await page.locator('[data-sidebar-handle]').boundingBox();
		await page.mouse.move(box.x + box.width / 2, box.y + 100);
		await page.mouse.down();
		await page.mouse.move(box.x + box.width / 2 + 100, box.y + 100, { steps: 5 });
		await page.mouse.up();
		await page.waitForFunction(() => document.querySelector('[data-sidebar]').getBoundingClientRect().width === 300);
		await page.reload();
		await page.locator('[data-sidebar]').waitFor();
		await page.waitForFunction(() => document.querySelector('[data-sidebar]').getBoundingClientRect().width === 300);
		await close();

		const narrow = await open('/configs/General', { width: 600 });
		await narrow.page.locator('[data-sidebar][data-compact]').waitFor();
		await narrow.close();
	});

	it("the content area's glows, drawn as a bitmap, look as the style sheet's gradients", async () => {
		const { page, close } = await open();
		const surface = page.locator('[data-layout="app"]');
		await page.waitForFunction(() =>
			document.querySelector('[data-layout="app"]')?.style.backgroundImage.startsWith('url("blob:')
		);
		const bitmap = await surface.screenshot();
		await surface.evaluate((el) => el.style.removeProperty('background-image'));
		const gradients = await surface.screenshot();
		const difference = await page.evaluate(
			async ([a, b]) => {
				const pixels = async (png) => {
					const image = new Image();
					image.src = 'data:image/png;base64,' + png;
					await image.decode();
					const canvas = new OffscreenCanvas(image.width, image.height);
					const ctx = canvas.getContext('2d');
					ctx.drawImage(image, 0, 0);
					return ctx.getImageData(0, 0, image.width, image.height).data;
				};
				const [x, y] = [await pixels(a), await pixels(b)];
				let most = 0;
				let sum = 0;
				for (let i = 0; i < x.length; i++) {
					const d = Math.abs(x[i] - y[i]);
					most = Math.max(most, d);
					sum += d;
				}
				return { most, mean: sum / x.length };
			},
			[bitmap.toString('base64'), gradients.toString('base64')]
		);
		// The canvas turns the theme's wide-gamut colours into sRGB a shade apart from the gradients.
		assert.ok(difference.most <= 10 && difference.mean < 1, JSON.stringify(difference));
		await close();
	});
});

describe('key recorder in a plain page', () => {
	it('a clicked F5 goes to the core as add_key "f5", and its answer closes the recorder', async () => {
		const script = await buildKitPage();
		const { page, context, close } = await newPage();
		await forwardCoreSocket(context, core, origin());
		await page.setContent('<!doctype html><html><body></body></html>');
		await page.addScriptTag({ content: script });
		await page.evaluate(() => window.kit.recorder({ title: 'Push-to-talk' }));
		await page.getByText('F5', { exact: true }).click();
		await page.waitForFunction(() => window.__answers.length === 1);
		assert.deepEqual(await page.evaluate(() => JSON.parse(JSON.stringify(window.__answers[0]))), {
			hotkey: 'f5',
			binding: { device: 'keyboard', keys: [{ name: 'f5' }] },
			inputType: 'keyboard'
		});
		const [stop] = await waitForJournal(core, (e) => e.op === 'stop_recording');
		assert.deepEqual(stop.body, {
			command: 'stop_recording',
			recording_type: 'single',
			recording_device: 'keyboard',
			add_key: 'f5'
		});
		await close();
	});
});
