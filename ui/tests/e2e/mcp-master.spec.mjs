// A program (stdio) MCP server defined from the master client, in the signed-in world on the core's machine: the
// user sees exactly what will run before anything is saved, and Cancel sends nothing.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { useBrowser } from './harness.mjs';
import { followLink } from './core-harness.mjs';
import { signInAs, signInPage, startSignInWorld } from './signin-harness.mjs';

const newPage = useBrowser();
let world;

before(async () => {
	world = await startSignInWorld({ api: { termsAccepted: true } });
});
after(async () => {
	await world?.close();
});

const saves = async () => (await world.core.journal()).filter((e) => e.op === 'saveMcpServer');

describe('program servers on the master client', () => {
	it('asks with the exact command, arguments and variables, and saves only on yes', async () => {
		const { page, close } = await signInPage(world, newPage);
		await signInAs(world, page, 'ana@corvane.test');
		await followLink(page, '/configs/General/edit/Clippy?tab=mcp');
		await page.locator('[data-mcp-server="files"]').waitFor({ timeout: 15_000 });

		await page.locator('[data-mcp-add]').click();
		const form = page.locator('[data-mcp-form="__new__"]');
		await form.locator('input[name="mcp-name"]').fill('runner');
		await form.locator('input[name="mcp-display-name"]').fill('Runner');
		await form.locator('[data-mcp-type="stdio"]').check();
		await form.locator('input[name="mcp-command"]').fill('node');
		const args = ['-e', 'console.log(1); rm -rf x', '--flag=a b'];
		await form.locator('textarea[name="mcp-args"]').fill(args.join('\n'));
		await form.locator('textarea[name="mcp-env"]').fill('TOKEN=$(whoami)');

		await form.locator('[data-mcp-save]').click();
		const dialog = page.locator('[data-stdio-confirm]');
		await dialog.waitFor();
		assert.equal(await dialog.locator('[data-stdio-command]').textContent(), 'node');
		assert.deepEqual(await dialog.locator('[data-stdio-arg]').allTextContents(), args);
		assert.deepEqual(await dialog.locator('[data-stdio-env]').allTextContents(), ['TOKEN=$(whoami)']);
		await page.locator('[data-stdio-cancel]').click();
		await dialog.waitFor({ state: 'detached' });
		await form.waitFor();
		assert.equal((await saves()).length, 0);

		await form.locator('[data-mcp-save]').click();
		await page.locator('[data-stdio-run]').click();
		await page.locator('[data-mcp-server="runner"]').waitFor();
		const [saved] = await saves();
		assert.equal(saved.body.command, 'node');
		assert.deepEqual(saved.body.args, args);
		assert.deepEqual(saved.body.env, { TOKEN: '$(whoami)' });

		// Its program unchanged, a new display name is saved without asking.
		await page.locator('[data-mcp-server="runner"] [role="button"]').first().click();
		const edit = page.locator('[data-mcp-form="runner"]');
		await edit.locator('input[name="mcp-display-name"]').fill('Runner two');
		await edit.locator('[data-mcp-save]').click();
		for (const until = Date.now() + 10_000; (await saves()).length < 2;) {
			assert.ok(Date.now() < until, 'the edit is saved');
			await new Promise((r) => setTimeout(r, 50));
		}
		assert.equal(await page.locator('[data-stdio-confirm]').count(), 0);
		await close();
	});
});
