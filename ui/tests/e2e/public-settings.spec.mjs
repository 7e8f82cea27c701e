// The build without configuration (what ./scripts/run makes) talks to the local fakes as fakes/start.mjs starts
// them: the root load fetches the media list from the web API fake, and so does a legal document.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { baseUrl, useBrowser } from './harness.mjs';
import { buildKitPage } from './kit-page/build.mjs';

const newPage = useBrowser();
const start = fileURLToPath(new URL('../../../fakes/start.mjs', import.meta.url));
let fakes;
let apiUrl;
let buildEnv;
let kitScript;

/** The fakes exactly as ./scripts/run starts them, with their default ports; resolves with the web API's address. */
function startFakes() {
	const child = spawn(process.execPath, [start], { stdio: ['ignore', 'pipe', 'inherit'] });
	return new Promise((resolve, reject) => {
		let text = '';
		child.on('exit', (code) => reject(new Error(`fakes/start.mjs ended with ${code}`)));
		child.stdout.on('data', (chunk) => {
			text += chunk;
			const found = /web API: (\S+)/.exec(text);
			if (found) resolve({ child, api: found[1] });
		});
	});
}

before(async () => {
	const text = await (await fetch(`${baseUrl()}/_app/env.js`)).text();
	({ env: buildEnv } = await import(`data:text/javascript,${encodeURIComponent(text)}`));
	fakes = await startFakes();
	apiUrl = fakes.api;
	kitScript = await buildKitPage();
});
after(() => fakes?.child.kill());

/** Answers of the web API fake that the page received, as "METHOD path?query status". */
function webApiAnswers(page) {
	const seen = [];
	page.on('response', (response) => {
		const url = response.url();
		if (url.startsWith(apiUrl))
			seen.push(`${response.request().method()} ${url.slice(apiUrl.length)} ${response.status()}`);
	});
	return seen;
}

describe('the default build', () => {
	it('sets none of the web API settings itself', () => {
		assert.equal(buildEnv.PUBLIC_API_BASE_URL?.trim() || '', '');
		assert.equal(buildEnv.PUBLIC_SUPABASE_URL?.trim() || '', '');
	});

	it('fetches the media list from the web API fake on every full load', async () => {
		const { page, errors, close } = await newPage({ webApi: true });
		const seen = webApiAnswers(page);
		await page.goto(`${baseUrl()}/`);
		await waitUntil(() => seen.includes('GET /api/v1/media 200'));
		assert.deepEqual(errors, []);
		await close();
	});

	it('fetches a legal document from the web API fake and shows it', async () => {
		const { page, close } = await newPage({ webApi: true });
		const seen = webApiAnswers(page);
		// The legal document mounted into a page of the app's own address, with the build's public settings.
		await page.goto(`${baseUrl()}/`);
		await page.evaluate((env) => (window.__KIT_ENV__ = env), buildEnv);
		await page.addScriptTag({ content: kitScript });
		await page.evaluate(() => window.kit.legal('terms'));
		await page.locator('[data-legal="terms"] .markdown').waitFor();
		assert.ok(
			seen.some((answer) => /^GET \/api\/v1\/legal\/terms\?locale=en 200$/.test(answer)),
			seen.join('\n')
		);
		await close();
	});
});

async function waitUntil(check, ms = 15000) {
	const end = Date.now() + ms;
	while (!check()) {
		if (Date.now() > end) throw new Error('condition not met in time');
		await new Promise((r) => setTimeout(r, 50));
	}
}
