// The Corvane editor against a stand-in core of its own, from the shared site's host (127.0.0.2, a client that is
// not the master): what each change sends, saves that overlap a slow core, and the toolbar's actions.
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

/** The editor of one Corvane, talking to this file's core; main-frame URLs are recorded. */
async function open(name = 'Clippy', query = '') {
	const tab = await newPage();
	await tab.page.setViewportSize({ width: 1280, height: 900 });
	await tab.context.addInitScript(() => localStorage.setItem('corvane-ix.spokenLanguage', 'en'));
	await routeToCore(tab.context, core, origin(), pageHost());
	const urls = [];
	tab.page.on('framenavigated', (frame) => frame === tab.page.mainFrame() && urls.push(new URL(frame.url()).pathname));
	await tab.page.goto(`${baseUrl()}/configs/General/edit/${encodeURIComponent(name)}${query}`);
	await tab.page.locator(`[data-page="editor"][data-corvane="${name}"]`).waitFor();
	return { ...tab, urls };
}

const saves = async () => (await core.journal()).filter((e) => e.op === 'saveCorvaneConfig');
const corvaneOf = async (name) =>
	(await (await fetch(`${core.base}/config?config_name=General`)).json()).config.corvanes[name];
const settled = (page) => page.waitForFunction(() => !document.querySelector('[data-saving]'));
const toastText = (page) => page.locator('[data-toast]').last().textContent();

async function answerPrompt(page, text) {
	const field = page.locator('[data-standard-dialog="prompt"] input');
	await field.fill(text);
	await page.locator('[data-standard-dialog="prompt"] button[type="submit"]').click();
}

describe('Corvane editor', () => {
	it('saves each change silently, validating only provider changes, and switches sections in place', async () => {
		const { page, close } = await open('Clippy', '?tab=CMD');
		await page.locator('[data-section="commands"]').waitFor();
		const length = await page.evaluate(() => history.length);
		await page.locator('[data-section-link="general"]').click();
		assert.equal(new URL(page.url()).searchParams.get('tab'), 'general');
		assert.equal(await page.evaluate(() => history.length), length);

		await page.locator('[data-backstory]').fill('A paperclip that helps.');
		await page.locator('[data-backstory]').blur();
		await waitForJournal(core, (e) => e.op === 'saveCorvaneConfig');
		await page.locator('[data-provider-card="tile"]').click();
		await page.locator('[data-provider-selector] [data-provider="local_llm"]').click();
		await waitForJournal(core, (e) => e.op === 'saveCorvaneConfig' && e.query?.skip_config_validation === 'false');
		await settled(page);
		const sent = (await saves()).map((e) => [e.query.silent, e.query.skip_config_validation]);
		assert.deepEqual(sent, [
			['true', 'true'],
			['true', 'false']
		]);
		const saved = await corvaneOf('Clippy');
		assert.equal(saved.prompts.backstory, 'A paperclip that helps.');
		assert.equal(saved.features.conversation_provider, 'local_llm');
		await close();
	});

	it('keeps both changes when a slow core applies the first save late', async () => {
		const { page, close } = await open();
		await core.control('delay', { op: 'saveCorvaneConfig', ms: 1500, times: 1, late: true });
		await page.locator('[data-backstory]').fill('first change');
		await page.locator('[data-backstory]').blur();
		// The second change comes while the first save is still held by the core.
		await page.locator('[data-saving]').waitFor();
		await page.locator('[data-provider-card="tile"]').click();
		await page.locator('[data-provider-selector] [data-provider="local_llm"]').click();
		for (const until = Date.now() + 10_000; (await saves()).length < 2;) {
			assert.ok(Date.now() < until, 'the second change is saved');
			await new Promise((r) => setTimeout(r, 50));
		}
		await settled(page);
		const saved = await corvaneOf('Clippy');
		assert.equal(saved.prompts.backstory, 'first change');
		assert.equal(saved.features.conversation_provider, 'local_llm');
		const all = await saves();
		assert.equal(all.length, 2);
		assert.ok(
			all.every((e) => e.overlap === 0),
			'one save at a time'
		);
		await close();
	});

	it('renames only to a free name, and deletes only on the exact phrase', async () => {
		const { page, close } = await open('Sparky');
		await page.locator('[data-action="rename"]').click();
		await answerPrompt(page, 'clippy');
		assert.match(await toastText(page), /already exists/);
		assert.equal(await saves().then((s) => s.length), 0);

		await page.locator('[data-action="rename"]').click();
		await answerPrompt(page, ' Sparky Two ');
		await page.waitForURL((url) => url.pathname === '/configs/General/edit/Sparky%20Two');
		await page.locator('[data-page="editor"][data-corvane="Sparky Two"]').waitFor();

		await page.locator('[data-action="delete"]').click();
		await answerPrompt(page, 'kill sparky two');
		assert.equal((await core.journal()).filter((e) => e.op === 'deleteCorvaneConfig').length, 0);
		await page.locator('[data-action="delete"]').click();
		await answerPrompt(page, 'kill Sparky Two');
		await page.waitForURL((url) => url.pathname === '/configs/General');
		await close();
	});

	it('hides the migration notice for good with "Don\'t show again"', async () => {
		const { page, close } = await open('Sparky');
		await page.locator('[data-migration-notice]').waitFor();
		await page.locator('[data-notice-forever]').check();
		await page.locator('[data-notice-dismiss]').click();
		await page.reload();
		await page.locator('[data-action="reset"]').waitFor();
		assert.equal(await page.locator('[data-migration-notice]').count(), 0);
		await close();
	});

	it("shows the core's reason when enhancing fails with 503", async () => {
		const { page, close } = await open();
		await core.control('fail', {
			op: 'apiEnhanceBackstory',
			status: 503,
			detail: 'The local AI is not running',
			times: 1
		});
		await page.locator('[data-enhance]').click();
		await page.locator('[data-toast][data-type="error"]').waitFor();
		assert.equal((await toastText(page)).trim(), 'The local AI is not running');
		await close();
	});

	it('loads the model list again when a secret was saved, and clears the history after a model change', async () => {
		const { page, close } = await open();
		const listCalls = async () => (await core.journal()).filter((e) => e.op === 'getOpenaiModels').length;
		await page.locator('[data-model-button]').waitFor();
		const before = await listCalls();
		await core.control('emit', {
			message: { command: 'log', text: "Secret 'openai' saved", log_type: 'info', tag: 'secret_saved' }
		});
		for (const until = Date.now() + 10_000; (await listCalls()) === before;) {
			assert.ok(Date.now() < until, 'the list is asked for again');
			await new Promise((r) => setTimeout(r, 50));
		}

		await core.control('emit', {
			message: {
				command: 'log',
				text: 'Hello there',
				log_type: 'info',
				source: 'corvane',
				source_name: 'Clippy',
				corvane_name: 'Clippy'
			}
		});
		await page.locator('[data-model-button]').click();
		assert.equal(await page.locator('[data-model-list] [data-model="gpt-4o"]').count(), 0);
		await page.locator('[data-model-list] [data-model="gpt-4.1"]').click();
		await page.locator('[data-history-warning]').waitFor();
		await page.locator('[data-clear-history]').click();
		await waitForJournal(core, (e) => e.op === 'resetConversationHistory' && e.query?.corvane_name === 'Clippy');
		await page.locator('[data-history-warning]').waitFor({ state: 'detached' });
		await close();
	});
});
