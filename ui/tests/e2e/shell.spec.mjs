import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { baseUrl, useBrowser } from './harness.mjs';

const newPage = useBrowser();

async function open(path) {
	const tab = await newPage();
	await tab.page.goto(baseUrl() + path);
	return tab;
}

describe('shell and route table', () => {
	it('a full load of a deep path that was not prerendered renders its page and layouts', async () => {
		// Both names are the core's (the layout reads the configuration), the path's shell was not prerendered.
		const { page, errors, close } = await open('/configs/General/edit/Sparky');
		await page.locator('[data-page="editor"]').waitFor();
		assert.equal(await page.locator('[data-layout="config"]').getAttribute('data-config'), 'General');
		assert.equal(await page.locator('[data-layout="corvane-editor"]').getAttribute('data-corvane'), 'Sparky');
		assert.equal(await page.locator('[data-layout="app"]').count(), 1);
		assert.deepEqual(errors, []);
		await close();
	});

	it('a prerendered shell loaded under a trailing slash still finds its scripts', async () => {
		const { page, errors, close } = await open('/configs/Star%20Citizen/edit/ATC/');
		await page.locator('[data-page="editor"]').waitFor({ timeout: 5000 });
		assert.equal(await page.locator('[data-layout="corvane-editor"]').getAttribute('data-corvane'), 'ATC');
		assert.deepEqual(errors, []);
		await close();
	});

	it('"edit-defaults" opens the defaults editor, not a configuration of that name', async () => {
		const { page, close } = await open('/configs/edit-defaults');
		await page.locator('[data-page="edit-defaults"]').waitFor();
		assert.equal(await page.locator('[data-layout="config"]').count(), 0);
		await close();
	});

	it('the start page and the sign-in callback sit outside the app layout', async () => {
		for (const [path, name] of [
			['/', 'start'],
			['/auth/callback', 'auth-callback']
		]) {
			const { page, close } = await open(path);
			// Without a code the callback page moves on to the start page at once; either shows it rendered.
			const shown =
				name === 'auth-callback' ? '[data-page="auth-callback"], [data-page="start"]' : `[data-page="${name}"]`;
			await page.locator(shown).first().waitFor();
			assert.equal(await page.locator('[data-layout="app"]').count(), 0, path);
			await close();
		}
	});

	it('an unknown path shows the error page with its message, and Reload lands on the start page', async () => {
		const { page, close } = await open('/configs/General/edit/Clippy/nothing-here');
		await page.locator('[data-page="error"]').waitFor();
		assert.equal(
			await page.locator('[data-error-message]').textContent(),
			'Not found: /configs/General/edit/Clippy/nothing-here'
		);
		await page.getByRole('button', { name: 'Reload' }).click();
		await page.locator('[data-page="start"]').waitFor();
		assert.equal(new URL(page.url()).pathname, '/');
		await close();
	});

	it('serves the fonts, icons and manifest that the shell names', async () => {
		const { page, close } = await open('/');
		const paths = await page.evaluate(() => [
			...[...document.head.querySelectorAll('link[href^="/"]:not([rel="modulepreload"])')].map((l) =>
				l.getAttribute('href')
			),
			...[...document.head.querySelector('style').textContent.matchAll(/url\('([^']+)'\)/g)].map((m) => m[1])
		]);
		assert.equal(paths.filter((p) => p.startsWith('/fonts/')).length, 4);
		for (const path of paths) {
			const answer = await page.request.get(baseUrl() + path);
			assert.equal(answer.status(), 200, path);
			assert.notEqual(answer.headers()['content-type'], 'text/html', `${path} fell back to the shell`);
		}
		const manifest = await (await page.request.get(baseUrl() + '/site.webmanifest')).json();
		assert.deepEqual(
			manifest.icons.map((i) => i.sizes),
			['192x192', '384x384']
		);
		await close();
	});
});
