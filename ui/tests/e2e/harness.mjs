// Shared set-up of the browser specs: Debian's chromium through playwright-core, one browser for each test file.
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const FLAGS = [
	'--disable-gpu',
	'--disable-quic',
	'--no-first-run',
	'--disable-background-networking',
	'--disable-component-update',
	'--disable-sync'
];

export const baseUrl = () => {
	const url = process.env.E2E_BASE_URL;
	if (!url) throw new Error('E2E_BASE_URL is not set: run the specs through tests/e2e/run.mjs');
	return url.replace(/\/$/, '');
};

const bridgeScript = fileURLToPath(new URL('./fake-bridge.js', import.meta.url));

/** Launches the browser for the file's tests (with further `args`) and closes it after them; returns a page maker. */
export function useBrowser({ args = [] } = {}) {
	let browser;
	before(async () => {
		browser = await chromium.launch({
			executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
			headless: true,
			args: [...FLAGS, ...args]
		});
	});
	after(async () => {
		await browser?.close();
	});
	/**
	 * A fresh context and page; {bridge: true} makes the page look like the native window. The build's web API
	 * address is a fixed port where whole-application tests running beside may have their own fakes (whose client
	 * features start the product tour over the page): it answers only with {webApi: true} or a spec's own route.
	 */
	return async function newPage({ bridge = false, webApi = false } = {}) {
		const context = await browser.newContext();
		if (bridge) await context.addInitScript({ path: bridgeScript });
		if (!webApi) await context.route('http://127.0.0.1:54322/**', (route) => route.abort());
		const page = await context.newPage();
		const errors = [];
		page.on('pageerror', (error) => errors.push(error));
		return { page, context, errors, close: () => context.close() };
	};
}
