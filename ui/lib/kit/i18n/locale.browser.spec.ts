// @vitest-environment node
// The locale switch in a real browser: the runtime with a stand-in for the root layout's sync.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createServer, type Server } from 'node:http';
import { readFileSync } from 'node:fs';
import type { AddressInfo } from 'node:net';
import ts from 'typescript';
import { chromium, type Browser, type Page } from 'playwright-core';

const here = new URL('.', import.meta.url);
const runtimeJs = ts.transpileModule(readFileSync(new URL('runtime.ts', here), 'utf8'), {
	compilerOptions: { module: ts.ModuleKind.ES2022, target: ts.ScriptTarget.ES2022 }
}).outputText;
const messagesJs = readFileSync(new URL('generated/messages.js', here), 'utf8');
const german = JSON.parse(readFileSync(new URL('../../../messages/de.json', here), 'utf8'));

// Counts loads in session storage, syncs with the stored language, then shows one message.
const page = `<!doctype html><meta charset="utf-8"><body><script type="module">
import { syncLocale, getLocale } from '/runtime';
import { m } from '/generated/messages.js';
sessionStorage.setItem('loads', String(Number(sessionStorage.getItem('loads') ?? 0) + 1));
syncLocale(JSON.parse(localStorage.getItem('language') ?? '"en"'));
document.body.dataset.locale = getLocale();
document.body.textContent = m.cancel();
</script></body>`;

let server: Server;
let browser: Browser;
let base: string;

beforeAll(async () => {
	server = createServer((req, res) => {
		const body = req.url === '/runtime' ? runtimeJs : req.url === '/generated/messages.js' ? messagesJs : page;
		res.setHeader('Content-Type', req.url === '/' ? 'text/html' : 'text/javascript');
		res.end(body);
	});
	await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
	base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/`;
	browser = await chromium.launch({
		executablePath: '/usr/bin/chromium',
		headless: true,
		args: [
			'--disable-gpu',
			'--disable-quic',
			'--no-first-run',
			'--disable-background-networking',
			'--disable-component-update',
			'--disable-sync'
		]
	});
}, 30_000);

afterAll(async () => {
	await browser?.close();
	await new Promise((done) => server?.close(done));
});

const loads = (p: Page) => p.evaluate(() => Number(sessionStorage.getItem('loads')));

/** Loads the page, then changes the stored language and reloads the way the settings page does. */
async function chooseGerman(p: Page) {
	await p.goto(base);
	await p.evaluate(() => localStorage.setItem('language', '"de"'));
	await p.reload();
}

describe('locale switch in the browser', () => {
	it('shows German from the second load after choosing it, and stays there', async () => {
		const context = await browser.newContext();
		const p = await context.newPage();
		await chooseGerman(p);
		await p.waitForFunction(() => document.body.dataset.locale === 'de');
		expect(await p.textContent('body')).toBe(german.cancel);
		expect(await loads(p)).toBe(3);
		await p.reload();
		await p.waitForFunction(() => document.body.dataset.locale === 'de');
		expect(await loads(p)).toBe(4);
		await context.close();
	}, 30_000);

	it('reloads once, not in a loop, when the browser refuses the cookie', async () => {
		const context = await browser.newContext();
		await context.addInitScript(() => {
			Object.defineProperty(Document.prototype, 'cookie', { configurable: true, get: () => '', set: () => {} });
		});
		const p = await context.newPage();
		await chooseGerman(p);
		await p.waitForFunction(
			() => document.body.dataset.locale !== undefined && Number(sessionStorage.getItem('loads')) >= 3,
			undefined,
			{ timeout: 5000 }
		);
		// A loop would have reloaded many times by now.
		await p.waitForTimeout(500);
		expect(await loads(p)).toBe(3);
		await context.close();
	}, 30_000);
});
