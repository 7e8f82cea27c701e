// The chat of the configuration page against a stand-in core of its own (the page's core address routed to it), so
// its messages, saves and resets never reach the other specs' shared core.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { baseUrl, useBrowser } from './harness.mjs';
import { CORE_PORT, forwardCoreSocket, startFreeStandin, waitForJournal } from './core-harness.mjs';

const newPage = useBrowser();
// A name, not a loopback address: a page under it is what a browser elsewhere in the LAN gets, no secure context.
const LAN_HOST = 'corvane-lan.test';
const lanOrigin = () => `http://${LAN_HOST}:${new URL(baseUrl()).port}`;
let core;

before(async () => {
	core = await startFreeStandin({
		allowOrigin: `${new URL(baseUrl()).origin},${lanOrigin()}`,
		args: ['--chat-delay-ms=600']
	});
});
after(() => core?.stop());
beforeEach(() => core.control('reset'));

// A one-pixel PNG.
const PNG = Buffer.from(
	'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==',
	'base64'
);

/** Answers the context's requests below `from` with what the same path gives below `to`. */
async function relay(context, from, to) {
	await context.route(`${from}/**`, async (route) => {
		try {
			await route.fulfill({ response: await route.fetch({ url: to + route.request().url().slice(from.length) }) });
		} catch {
			// the page closed while the answer was on its way
		}
	});
}

/** The page on the specs' address, or with `lan` under a LAN host name (the build relayed from that address). */
async function open({ path = '/configs/General', lan = false } = {}) {
	const tab = await newPage();
	await tab.page.setViewportSize({ width: 1280, height: 800 });
	await tab.context.addInitScript(() => localStorage.setItem('corvane-ix.spokenLanguage', 'en'));
	const site = lan ? lanOrigin() : new URL(baseUrl()).origin;
	const host = new URL(site).hostname;
	if (lan) await relay(tab.context, site, new URL(baseUrl()).origin);
	if (host !== '127.0.0.1') await tab.context.route(`http://127.0.0.1:${CORE_PORT}/**`, (r) => r.abort());
	await relay(tab.context, `http://${host}:${CORE_PORT}`, core.base);
	await forwardCoreSocket(tab.context, core, site, host);
	await tab.page.goto(site + path);
	// The first page of a fresh browser may take long on a loaded machine.
	await tab.page.locator('[data-channel-view]').waitFor({ timeout: 60_000 });
	return tab;
}

async function focus(page, name) {
	await page.locator(`[data-tile="${name}"]`).click();
	await page.locator(`[data-chat-input="${name}"]`).waitFor();
}

const input = (page) => page.locator('[data-chat-text]');
/** Until the Corvane has answered and finished speaking. */
const idle = (page) => page.locator('[data-chat-input][data-busy="false"]').waitFor();
const saves = async () => (await core.journal()).filter((e) => e.op === 'saveCorvaneConfig');

/** Types a command, a blank into its parameters, then the value and Enter. */
async function command(page, name, value) {
	await input(page).fill(name);
	if (value === undefined) return input(page).press('Enter');
	await input(page).press('Space');
	await page.locator('[data-slash-menu="parameter"]').waitFor();
	if (value !== '') await input(page).pressSequentially(value);
	await input(page).press('Enter');
}

describe('chat', () => {
	it('"Hello" on Clippy: the bubble, the thinking placeholder, the echo with token counter, timing and copy', async () => {
		const { page, errors, close } = await open();
		await focus(page, 'Clippy');
		await input(page).fill('Hello');
		// Watched from before the send: the placeholder may be gone again soon on a quick core.
		const thinking = page.locator('[data-thinking="Clippy"]').waitFor({ state: 'attached' });
		await input(page).press('Enter');
		await page.locator('[data-bubble="user"]', { hasText: 'Hello' }).waitFor();
		await thinking;
		const answer = page.locator('[data-bubble="corvane"]', { hasText: 'Echo: Hello' });
		await answer.waitFor();
		await page.locator('[data-thinking="Clippy"]').waitFor({ state: 'detached' });
		assert.equal(await answer.locator('[data-token-usage]').count(), 1);
		assert.equal(await answer.locator('[data-timing]').count(), 1);
		// The timing popover's machine starts only when the pointer comes near: the first click still opens it.
		await answer.locator('[data-timing]').click();
		await page.locator('[data-timing-table]').waitFor();
		await page.keyboard.press('Escape');
		await page.locator('[data-timing-table]').waitFor({ state: 'detached' });
		assert.equal(await input(page).inputValue(), '');
		assert.equal(
			await page
				.locator('[data-status="model"]')
				.textContent()
				.then((t) => t.trim()),
			'gpt-4o-mini'
		);
		const [sent] = await waitForJournal(core, (e) => e.op === 'sendTextToCorvane');
		assert.deepEqual([sent.body.text, sent.body.corvane_name], ['Hello', 'Clippy']);
		assert.deepEqual(errors, []);
		await close();
	});

	it('an image goes along for Clippy as an "image/png" part, and is refused for Sparky without vision', async () => {
		const { page, close } = await open();
		await focus(page, 'Clippy');
		await page.locator('[data-image-chooser]').setInputFiles({ name: 'a.png', mimeType: 'image/png', buffer: PNG });
		assert.equal(await page.locator('[data-attachment-count]').textContent(), '1/2');
		await input(page).fill('Look');
		await input(page).press('Enter');
		const [sent] = await waitForJournal(core, (e) => e.op === 'sendTextToCorvane');
		assert.equal(sent.body.images.type, 'image/png');
		await page.locator('[data-attachments]').waitFor({ state: 'detached' });
		await page.locator('[data-bubble="corvane"]', { hasText: 'Echo: Look' }).waitFor();
		await idle(page);

		await page.locator('[data-corvane-row="Sparky"] button').first().click();
		await page.locator('[data-chat-input="Sparky"]').waitFor();
		await page.locator('[data-image-chooser]').setInputFiles({ name: 'b.png', mimeType: 'image/png', buffer: PNG });
		await input(page).fill('Look too');
		await input(page).press('Enter');
		await page.locator('[data-toast]', { hasText: 'does not support images' }).waitFor();
		assert.equal(await input(page).inputValue(), 'Look too');
		assert.equal(await page.locator('[data-attachment]').count(), 1);
		await page.locator('[data-thinking="Sparky"]').waitFor({ state: 'detached' });
		assert.equal((await core.journal()).filter((e) => e.op === 'sendTextToCorvane').length, 1);
		await close();
	});

	it('/volume 33 saves 0.33; /model on Sparky lists the default first and saves an empty deployment', async () => {
		const { page, close } = await open();
		await focus(page, 'Clippy');
		await command(page, '/volume', '33');
		await page.locator('[data-toast]', { hasText: 'Volume set to 33%' }).waitFor();
		let [save] = await saves();
		assert.equal(save.body.corvane_config.sound.volume, 0.33);
		assert.equal(save.query.silent, 'true');

		await page.locator('[data-corvane-row="Sparky"] button').first().click();
		await page.locator('[data-chat-input="Sparky"]').waitFor();
		await input(page).fill('/model');
		await input(page).press('Space');
		const first = page.locator('[data-option]').first();
		await first.waitFor();
		assert.match(await first.textContent(), /Automatic \/ default/);
		await input(page).press('Enter');
		await page.locator('[data-toast]', { hasText: 'Model changed to' }).waitFor();
		save = (await saves()).at(-1);
		assert.equal(save.body.corvane_config.name, 'Sparky');
		assert.equal(save.body.corvane_config.corvane_pro.conversation_deployment, '');
		await close();
	});

	it('/context shows the context and the developer JSON with null fields on request; /clear resets after asking', async () => {
		const { page, close } = await open();
		await focus(page, 'Clippy');
		await command(page, '/context');
		await page.locator('[data-toast]', { hasText: 'No context available yet' }).waitFor();
		await input(page).fill('Hi');
		await input(page).press('Enter');
		await page.locator('[data-bubble="corvane"]', { hasText: 'Echo: Hi' }).waitFor();
		await idle(page);
		await command(page, '/context');
		const viewer = page.locator('[data-context-viewer]');
		assert.match(await viewer.locator('[data-context-text]').inputValue(), /user: Hi/);
		await viewer.getByRole('tab', { name: 'Developer' }).click();
		await viewer.locator('[data-json]').waitFor();
		await viewer.locator('[data-show-nulls]').check();
		await waitForJournal(core, (e) => e.op === 'getCorvaneConversation' && e.query.strip_nulls === 'false');
		await page.keyboard.press('Escape');
		await viewer.waitFor({ state: 'detached' });

		await command(page, '/clear');
		await page.locator('[data-standard-dialog]').getByRole('button', { name: 'Confirm' }).click();
		await waitForJournal(core, (e) => e.op === 'resetConversationHistory' && e.query.corvane_name === 'Clippy');
		assert.equal(await page.locator('[data-bubble]').count(), 0);
		await close();
	});

	it('the "rich" script draws every line kind without page errors, code left as written', async () => {
		const { page, errors, close } = await open();
		await focus(page, 'Clippy');
		await input(page).fill('rich');
		await input(page).press('Enter');
		const answer = page.locator('[data-bubble="corvane"]', { hasText: 'Here you go' });
		await answer.waitFor();
		assert.equal(await answer.locator('pre code').textContent(), 'print(arr[0])\n');
		assert.equal(await answer.locator('.direction-chip').textContent(), '🗣️ whispers');
		assert.equal(
			await answer.locator('a[href="https://example.com/docs"]').getAttribute('rel'),
			'external noopener noreferrer'
		);
		const generated = answer.locator('img[alt="Generated"]');
		await page.waitForFunction((img) => img.complete, await generated.elementHandle());
		assert.equal(await generated.evaluate((img) => img.naturalWidth), 96);
		assert.deepEqual(await answer.locator('[data-step-counter]').evaluateAll((els) => els.map((e) => e.title)), [
			'1 tool',
			'1 skill'
		]);
		assert.equal(await page.locator('[data-badge="danger"]').count(), 1);
		assert.equal(await page.locator('[data-badge="command"]').count(), 3);
		assert.equal(await page.locator('.memory-ref').count(), 2);
		assert.deepEqual(errors, []);
		await close();
	});

	it('a summary is shown as text, "<b>&" escaped', async () => {
		const { page, close } = await open();
		await focus(page, 'Clippy');
		await input(page).fill('Hi');
		await input(page).press('Enter');
		await page.locator('[data-bubble="corvane"]').waitFor();
		await core.control('emit', {
			message: { command: 'conversation_condensation', status: 'done', corvane_name: 'Clippy', summary_text: '<b>&' }
		});
		await page.locator('[data-action="summary"]').click();
		const pre = page.locator('[data-chat-summary]');
		assert.equal(await pre.textContent(), '<b>&');
		assert.equal(await pre.locator('b').count(), 0);
		await close();
	});

	it('the global push-to-talk card records "ctrl+k" into the settings, keeping the others', async () => {
		const { page, close } = await open();
		const card = page.locator('[data-global-ptt]');
		await card.locator('[data-binding-field="keyboard"] button').first().click();
		const [save] = await waitForJournal(core, (e) => e.op === 'saveSettings');
		assert.deepEqual(save.body.global_ptt_bindings, [{ device: 'keyboard', keys: [{ name: 'ctrl' }, { name: 'k' }] }]);
		assert.equal(save.body.spoken_language, 'en');
		await card.locator('[data-global-default]').waitFor();
		assert.match(await card.locator('[data-binding-field="keyboard"]').textContent(), /ctrl.*k/i);
		await close();
	});

	it('a LAN page, without a secure context, copies an answer', async () => {
		const { page, errors, close } = await open({ lan: true });
		assert.equal(await page.evaluate(() => window.isSecureContext), false);
		await focus(page, 'Clippy');
		await input(page).fill('Hello');
		await input(page).press('Enter');
		const answer = page.locator('[data-bubble="corvane"]', { hasText: 'Echo: Hello' });
		await answer.waitFor();
		await page.evaluate(() =>
			document.addEventListener('copy', (event) => {
				const area = event.target;
				window.__copied = area.value.slice(area.selectionStart, area.selectionEnd);
			})
		);
		await answer.locator('[data-copy-message]').click();
		await page.waitForFunction(() => window.__copied !== undefined);
		assert.equal(await page.evaluate(() => window.__copied), 'Echo: Hello');
		assert.deepEqual(errors, []);
		await close();
	});
});
