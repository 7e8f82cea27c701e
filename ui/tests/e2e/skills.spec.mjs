// The editor's Skills and MCP Servers sections against a stand-in core of their own, from the shared site's host
// (127.0.0.2, a client that is not the master): what each action sends, package texts that stay inert, and answers
// for a Corvane no longer shown.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { baseUrl, useBrowser } from './harness.mjs';
import { routeToCore, startFreeStandin, waitForJournal } from './core-harness.mjs';
import { XSS_CORPUS } from './xss-corpus.mjs';

const newPage = useBrowser();
const origin = () => new URL(baseUrl()).origin;
const pageHost = () => new URL(baseUrl()).hostname;
let core;

const XSS_SKILLS = XSS_CORPUS.map((payload, i) => ({
	name: `Xss${i}`,
	folder_name: `xss${i}`,
	is_custom: true,
	tools: [],
	config: { name: `Xss${i}`, display_name: `<img src=x onerror="window.__hit.push('name')">${i}`, description: payload }
}));

before(async () => {
	core = await startFreeStandin({ allowOrigin: origin() });
});
after(() => core?.stop());
beforeEach(() => core.control('reset'));

async function open(name, tab, { activeCore = core } = {}) {
	const tab_ = await newPage();
	await tab_.page.setViewportSize({ width: 1280, height: 900 });
	await tab_.context.addInitScript(() => {
		localStorage.setItem('corvane-ix.spokenLanguage', 'en');
		window.__hit = [];
	});
	await routeToCore(tab_.context, activeCore, origin(), pageHost());
	await tab_.page.goto(`${baseUrl()}/configs/General/edit/${encodeURIComponent(name)}?tab=${tab}`);
	await tab_.page.locator(`[data-page="editor"][data-corvane="${name}"]`).waitFor();
	return tab_;
}

const ops = async (op, source = core) => (await source.journal()).filter((e) => e.op === op);
const flip = (page, name) => page.locator(`:has(> input[name="${name}"]) > [data-part="control"]`).click();
const confirmDialog = (page) => page.locator('[data-standard-dialog="confirm"] button[type="submit"]').click();

describe('skills section', () => {
	it('shows badges and requirements, switches and uninstalls skills, and saves a property', async () => {
		const { page, close } = await open('Clippy', 'skills');
		const hud = page.locator('[data-skill="HUD Notes"]');
		await hud.waitFor();
		assert.equal((await hud.locator('[data-skill-badge]').textContent()).trim(), 'Disabled');
		assert.equal(
			await hud.locator('[data-skill-badge]').getAttribute('title'),
			'Disabled. This skill failed validation.'
		);
		assert.equal(await hud.locator('[data-skill-requirement]').getAttribute('href'), '/settings?tab=general');
		assert.ok(await hud.locator('input[name="skill-toggle-HUD Notes"]').isDisabled());

		await flip(page, 'skill-toggle-Weather');
		const [toggle] = await waitForJournal(core, (e) => e.op === 'toggleCorvaneSkill');
		assert.deepEqual([toggle.query.skill_name, toggle.query.enabled], ['Weather', 'true']);

		await page.locator('[data-skill="My Macros"] [data-skill-uninstall]').click();
		await confirmDialog(page);
		const [uninstall] = await waitForJournal(core, (e) => e.op === 'uninstallSkill');
		assert.equal(uninstall.query.skill_name, 'my_macros');
		await page.locator('[data-skill="My Macros"]').waitFor({ state: 'detached' });

		await page.locator('[data-skill="Showcase"] [data-skill-name]').click();
		await page.locator('[data-toast]').filter({ hasText: 'Lost setting' }).waitFor();
		const greeting = page.locator('[data-property="greeting"] input');
		await greeting.fill('Ahoy');
		await greeting.blur();
		const [save] = await waitForJournal(core, (e) => e.op === 'saveCorvaneConfig');
		const showcase = save.body.corvane_config.skills.find((s) => s.name === 'Showcase');
		assert.equal(showcase.custom_properties.find((p) => p.id === 'greeting').value, 'Ahoy');
		assert.deepEqual(save.body.corvane_config.discoverable_skills, ['Timer', 'Weather']);
		await close();
	});

	it('keeps package texts inert: descriptions and the uninstall dialog', async () => {
		const own = await startFreeStandin({ allowOrigin: origin(), fixture: { skills: XSS_SKILLS } });
		try {
			const { page, close } = await open('Clippy', 'skills', { activeCore: own });
			await page.locator('[data-skill="Xss0"]').waitFor();
			await page.locator('[data-skill="Xss1"] [data-skill-uninstall]').click();
			const body = page.locator('[data-standard-dialog="confirm"]');
			await body.getByText(`<img src=x onerror="window.__hit.push('name')">1`).waitFor();
			await page.waitForTimeout(300);
			assert.deepEqual(await page.evaluate(() => window.__hit), []);
			await close();
		} finally {
			await own.stop();
		}
	});

	it("keeps the shown Corvane's names when the one left behind answers late", async () => {
		await core.control('delay', { op: 'getCorvaneSkills', ms: 1500, times: 1 });
		const { page, close } = await open('Clippy', 'skills');
		await page.locator('[data-skills-loading]').waitFor();
		await page.locator('[data-action="swap"]').click();
		await page.locator('[data-corvane-swap] [data-corvane="Sparky"]').click();
		await page.locator('[data-page="editor"][data-corvane="Sparky"] [data-skill="Timer"]').waitFor();
		await page.waitForTimeout(1800);
		await page.locator('[data-skill="Timer"] [data-skill-name]').click();
		await flip(page, 'skill-tool-Timer-set_timer');
		const [save] = await waitForJournal(core, (e) => e.op === 'saveCorvaneConfig');
		assert.equal(save.body.corvane_config.name, 'Sparky');
		// Its own enabled skill, and the one it names but lacks: not Clippy's list.
		assert.deepEqual(save.body.corvane_config.discoverable_skills, ['Timer', 'Retired Skill']);
		assert.deepEqual(save.body.corvane_config.disabled_skill_tools, ['set_timer']);
		await close();
	});
});

describe('MCP servers section', () => {
	it('adds a server with its key, authorizes in a new window, and removes server and key', async () => {
		// A secret the core holds already: the form's post must carry the whole map.
		await fetch(`${core.base}/secrets`, {
			method: 'POST',
			headers: { 'Content-Type': 'application/json' },
			body: JSON.stringify({ openai: 'k1' })
		});
		const { page, context, close } = await open('Clippy', 'mcp');
		await page.locator('[data-mcp-server="web-search"]').waitFor();

		await page.locator('[data-mcp-add]').click();
		const form = page.locator('[data-mcp-form="__new__"]');
		await form.locator('input[name="mcp-name"]').pressSequentially('notes server!');
		assert.equal(await form.locator('input[name="mcp-name"]').inputValue(), 'notesserver');
		await form.locator('input[name="mcp-display-name"]').fill('Notes');
		await form.locator('input[name="mcp-url"]').fill('https://notes.example/mcp');
		await form.locator('input[name="mcp_notesserver"]').fill('s3cret');
		await form.locator('input[name="mcp_notesserver"]').blur();
		await form.locator('[data-mcp-save]').click();
		await page.locator('[data-mcp-server="notesserver"]').waitFor();
		const journal = await core.journal();
		const posts = journal.filter((e) => e.op === 'postSecrets').slice(1);
		assert.equal(posts.length, 1);
		assert.equal(posts[0].body.mcp_notesserver, 's3cret');
		assert.equal(posts[0].body.openai, 'k1', 'the whole map');
		const saved = journal.find((e) => e.op === 'saveMcpServer');
		assert.ok(posts[0].seq < saved.seq, 'the key before the server');
		assert.equal(saved.body.auth, 'api_key');

		await page.locator('[data-mcp-server="web-search"] [role="button"]').first().click();
		const popup = context.waitForEvent('page');
		await page.locator('[data-mcp-server="web-search"] [data-mcp-authorize]').click();
		assert.match((await popup).url(), /\/__standin\/oauth\/web-search$/);
		await page.locator('[data-mcp-server="web-search"] [data-mcp-oauth-state]').getByText('Authorized').waitFor();

		await page.locator('[data-mcp-server="notesserver"] [data-mcp-delete]').click();
		await confirmDialog(page);
		await page.locator('[data-mcp-server="notesserver"]').waitFor({ state: 'detached' });
		const after = await core.journal();
		const removed = after.find((e) => e.op === 'deleteMcpServer');
		const lastPost = after.filter((e) => e.op === 'postSecrets').at(-1);
		assert.ok(removed.seq < lastPost.seq);
		assert.ok(!('mcp_notesserver' in lastPost.body));
		await close();
	});

	it('lets a client that is not the master look at a program server but not define one', async () => {
		const { page, close } = await open('Clippy', 'mcp');
		await page.locator('[data-mcp-add]').click();
		assert.ok(await page.locator('[data-mcp-form="__new__"] [data-mcp-type="stdio"]').isDisabled());
		await page.locator('[data-mcp-form="__new__"] [data-stdio-master-only]').waitFor();
		await page.locator('[data-mcp-form="__new__"] [data-mcp-cancel]').click();

		await page.locator('[data-mcp-server="files"] [role="button"]').first().click();
		const files = page.locator('[data-mcp-form="files"]');
		assert.equal(await files.getAttribute('data-readonly'), 'true');
		assert.ok(await files.locator('input[name="mcp-command"]').isDisabled());
		assert.ok(await files.locator('[data-mcp-save]').isDisabled());
		// Its switches still work.
		await page.locator('[data-mcp-server="files"] button:has-text("Tools")').click();
		await flip(page, 'mcp-tool-files-read');
		const [tool] = await waitForJournal(core, (e) => e.op === 'toggleMcpServerTool');
		assert.deepEqual([tool.query.mcp_name, tool.query.tool_name, tool.query.enabled], ['files', 'read', 'false']);
		assert.equal((await ops('saveMcpServer')).length, 0);
		await close();
	});
});
