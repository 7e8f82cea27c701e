import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { useBrowser } from './harness.mjs';
import { buildKitPage } from './kit-page/build.mjs';
import { XSS_CORPUS } from './xss-corpus.mjs';

const newPage = useBrowser();
const bridge = fileURLToPath(new URL('./fake-bridge.js', import.meta.url));
let script;

before(async () => {
	script = await buildKitPage();
});

async function kitPage({ withBridge = false } = {}) {
	const opened = await newPage();
	await opened.page.setContent('<!doctype html><html><body></body></html>');
	await opened.page.evaluate(() => {
		window.__hit = [];
		window.__opened = [];
		window.open = (...args) => (window.__opened.push(args), null);
	});
	if (withBridge) await opened.page.addScriptTag({ path: bridge });
	await opened.page.addScriptTag({ content: script });
	return opened;
}

/** Clicks, focuses and hovers every element the renderer produced, then lets timers and loads settle. */
async function provoke(page) {
	await page.evaluate(async () => {
		for (const el of document.querySelectorAll('.markdown *')) {
			el.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
			el.dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
			if (typeof el.focus === 'function') el.focus();
		}
		await new Promise((r) => setTimeout(r, 300));
	});
}

describe('Markdown in a real page', () => {
	it('the probe sees a payload that is inserted without the renderer', async () => {
		const { page, close } = await kitPage();
		await page.evaluate(() => {
			const div = document.createElement('div');
			div.innerHTML = '<img src="x" onerror="window.__hit.push(\'raw\')">';
			document.body.append(div);
		});
		await page.waitForFunction(() => window.__hit.length > 0);
		await close();
	});

	it('runs no script of any payload', async () => {
		const { page, close } = await kitPage();
		for (const payload of XSS_CORPUS) await page.evaluate((source) => window.kit.markdown(source), payload);
		await provoke(page);
		assert.deepEqual(await page.evaluate(() => window.__hit), []);
		assert.deepEqual(await page.evaluate(() => window.__opened), []);
		await close();
	});

	it('opens a clicked link through the native side, not by navigating the page', async () => {
		const { page, close } = await kitPage({ withBridge: true });
		await page.evaluate(() => {
			window.__FAKE_BRIDGE__.answer('open_external', null);
			window.kit.markdown('[site](https://example.org/page)');
		});
		const before = page.url();
		await page.click('text=site');
		await page.waitForFunction(() => window.__FAKE_BRIDGE__.calls.length > 0);
		assert.deepEqual(await page.evaluate(() => window.__FAKE_BRIDGE__.calls), [
			{ cmd: 'open_external', args: { url: 'https://example.org/page' } }
		]);
		assert.equal(page.url(), before);
		await close();
	});
});

describe('built-in dialog in a real page', () => {
	it('focuses the prompt field at once and answers its text on Enter', async () => {
		const { page, close } = await kitPage();
		await page.evaluate(() => window.kit.dialog({ type: 'prompt', title: 'Name', value: 'abc' }));
		await page.waitForFunction(() => document.activeElement?.tagName === 'INPUT');
		// The focus selects the prefilled text, so that typing replaces it.
		await page.keyboard.press('End');
		await page.keyboard.type('d');
		await page.keyboard.press('Enter');
		await page.waitForFunction(() => window.__answers.length > 0);
		assert.deepEqual(await page.evaluate(() => window.__answers), ['abcd']);
		await close();
	});
});
