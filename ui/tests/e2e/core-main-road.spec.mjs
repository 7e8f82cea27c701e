// The main road against the stand-in core: start page to configuration page, a core that dies while starting,
// the missing-secrets form, the connection-lost dialog and a client that is not the master client.
// Every test binds the core's fixed port, so they run one after another in this one file.
import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';
import { baseUrl, useBrowser } from './harness.mjs';
import { CORE_PORT, crashOutput, fixtureFile, serveBuild, startCore, waitForJournal } from './core-harness.mjs';

const newPage = useBrowser();
const origin = () => new URL(baseUrl()).origin;
const skipFirstRun = fixtureFile({ settings: { star_citizen: { plays: false } } });

let running = [];
async function core(options) {
	const started = await startCore({ allowOrigins: [origin()], ...options });
	running.push(started);
	return started;
}
async function stopAll() {
	await Promise.all(running.map((c) => c.stop()));
	running = [];
}
after(stopAll);

/** A page whose first run is answered already, so the start page goes straight on. */
async function answeredPage(options) {
	const opened = await newPage(options);
	await opened.page.addInitScript(() => localStorage.setItem('corvane-ix.spokenLanguage', 'en'));
	return opened;
}

const clientReady = (entry) => entry.ws_in && entry.op === 'client_ready';

describe('main road', { concurrency: false }, () => {
	it('walks the readiness phases, asks the first-run questions and opens the current configuration', async () => {
		const standin = await core();
		const { page, close, errors } = await newPage();
		try {
			await page.goto(baseUrl() + '/');
			await page.locator('[data-first-run]').waitFor({ timeout: 20_000 });
			await waitForJournal(standin, clientReady);
			await page.locator('[data-spoken-languages] [data-language="de"]').click();
			await page.locator('[data-star-citizen-card] [data-row], [data-star-citizen-card] p').first().waitFor();
			await page.getByRole('button', { name: 'Continue' }).click();
			await page.waitForURL(/\/configs\/General$/, { timeout: 10_000 });
			await waitForJournal(standin, (e) => e.op === 'setPlaysStarCitizen');
			const saved = await waitForJournal(standin, (e) => e.op === 'saveSettings');
			assert.equal(saved.at(-1).body.spoken_language, 'de');
			assert.equal(typeof saved.at(-1).body.star_citizen.plays, 'boolean');
			assert.equal(await page.evaluate(() => localStorage.getItem('corvane-ix.pendingTour')), 'true');
			// Nobody is signed in: the master client shows the login screen in place of the page.
			await page.locator('[data-screen="login"]').waitFor();
			assert.equal(await page.locator('[data-layout="config"]').count(), 0);
			// The app layout announces the client once more when it opens.
			const ready = await waitForJournal(standin, clientReady);
			assert.ok(ready.length >= 1);
			assert.deepEqual(errors, []);
		} finally {
			await close();
			await stopAll();
		}
	});

	it('shows the exit code and the last lines of a core that died while starting, as text', async () => {
		const record = await crashOutput(7, 12);
		assert.equal(record.code, 7);
		const { page, close } = await newPage({ bridge: true });
		try {
			await page.addInitScript((exit) => {
				const fake = window.__FAKE_BRIDGE__;
				fake.answer('get_permissions', {
					platform_supported: false,
					microphone: 'granted',
					accessibility: 'granted',
					screen_recording: 'granted'
				});
				fake.answer('spawn_core', null);
				fake.answer('core_exit_status', exit);
			}, record);
			await page.goto(baseUrl() + '/');
			const panel = page.locator('[data-start-error]');
			await panel.waitFor({ timeout: 15_000 });
			const text = await panel.innerText();
			assert.match(text, /stopped while starting \(code 7\)/);
			assert.match(text, /<b>boom<\/b> & co/);
			assert.equal(await panel.locator('b').count(), 0);
			const calls = await page.evaluate(() => window.__FAKE_BRIDGE__.calls);
			assert.deepEqual(
				calls.find((c) => c.cmd === 'spawn_core'),
				{ cmd: 'spawn_core', args: { port: CORE_PORT } }
			);
			assert.ok(await page.getByRole('button', { name: 'Start Core' }).isVisible());
		} finally {
			await close();
		}
	});

	it('posts the whole secrets map with the missing secrets entered', async () => {
		const standin = await core({
			args: [
				// Not ready when the page loads: a core found ready at load is not asked for start-up errors.
				'--timeline=loading_config:1500,ready',
				'--startup-errors=missing_secret:openai,missing_secret:openai,missing_secret:groq',
				`--fixture=${fixtureFile({ secrets: { elevenlabs: 'kept-key' } })}`
			]
		});
		const { page, close } = await answeredPage();
		try {
			await page.goto(baseUrl() + '/');
			const form = page.locator('[data-secrets-form]');
			await form.waitFor({ timeout: 15_000 });
			assert.equal(await form.locator('input[name]').count(), 2);
			const proceed = form.getByRole('button', { name: 'Continue' });
			assert.ok(await proceed.isDisabled());
			await form.locator('input[name="openai"]').fill('sk-open');
			await form.locator('input[name="groq"]').fill('gq-key');
			await form.locator('input[name="groq"]').press('Tab');
			await proceed.click();
			await page.waitForURL(/\/configs\/General$/, { timeout: 10_000 });
			const posts = await waitForJournal(standin, (e) => e.op === 'postSecrets');
			assert.equal(posts.length, 1);
			assert.deepEqual(posts[0].body, { elevenlabs: 'kept-key', openai: 'sk-open', groq: 'gq-key' });
		} finally {
			await close();
			await stopAll();
		}
	});

	it('opens the connection-lost dialog after a drop, offers the host form and closes when the core is ready', async () => {
		const standin = await core({ args: ['--timeline=ready', `--fixture=${skipFirstRun}`] });
		const { page, close } = await answeredPage();
		try {
			await page.goto(baseUrl() + '/');
			await page.waitForURL(/\/configs\/General$/, { timeout: 15_000 });
			await waitForJournal(standin, clientReady);
			await standin.control('pause', { ms: 4000 });
			await standin.control('ws/close');
			const dialog = page.locator('[data-modal="modalConnectionLost"]');
			await dialog.waitFor({ timeout: 5000 });
			await dialog.locator('[data-lost-form]').waitFor({ timeout: 5000 });
			assert.match(await dialog.innerText(), /Reconnecting|Connecting/);
			await dialog.waitFor({ state: 'detached', timeout: 15_000 });
			assert.equal(await page.locator('[data-modal="modalConnectionLost"]').count(), 0);
		} finally {
			await close();
			await stopAll();
		}
	});

	it('queues the connection-lost dialog again when it is closed while the core is still away', async () => {
		const standin = await core({ args: ['--timeline=ready', `--fixture=${skipFirstRun}`] });
		const { page, close } = await answeredPage();
		try {
			await page.goto(baseUrl() + '/');
			await page.waitForURL(/\/configs\/General$/, { timeout: 15_000 });
			await waitForJournal(standin, clientReady);
			await standin.control('pause', { ms: 5000 });
			await standin.control('ws/close');
			const dialog = page.locator('[data-modal="modalConnectionLost"]');
			await dialog.waitFor({ timeout: 5000 });
			await dialog.evaluate((element) => element.setAttribute('data-closed-by-hand', ''));
			await page.keyboard.press('Escape');
			await page.locator('[data-modal="modalConnectionLost"]:not([data-closed-by-hand])').waitFor({ timeout: 5000 });
			await dialog.waitFor({ state: 'detached', timeout: 15_000 });
		} finally {
			await close();
			await stopAll();
		}
	});

	it('runs the root and app loads once per full load: navigating reuses what they read', async () => {
		const standin = await core({ args: ['--timeline=ready', `--fixture=${skipFirstRun}`] });
		const { page, close } = await answeredPage();
		try {
			await page.goto(baseUrl() + '/configs/General');
			await waitForJournal(standin, clientReady);
			for (const path of ['/settings', '/account', '/configs/General']) {
				// A link click, which the router turns into a client-side navigation.
				await page.evaluate((to) => {
					const link = Object.assign(document.createElement('a'), { href: to });
					document.body.append(link);
					link.click();
					link.remove();
				}, path);
				await page.waitForURL((url) => url.pathname === path, { timeout: 10_000 });
			}
			const entries = await standin.journal();
			const calls = (op) => entries.filter((entry) => entry.op === op && !entry.ws_in).length;
			for (const op of ['ping', 'getSystemInfo', 'getSecrets', 'getDefaultsConfig']) assert.equal(calls(op), 1, op);
		} finally {
			await close();
			await stopAll();
		}
	});

	it('shows outside text of skills as text: a secret prompt and a skill dialog run nothing they carry', async () => {
		const standin = await core({ args: ['--timeline=ready', `--fixture=${skipFirstRun}`] });
		const { page, close, errors } = await answeredPage();
		try {
			await page.goto(baseUrl() + '/');
			await page.waitForURL(/\/configs\/General$/, { timeout: 15_000 });
			await waitForJournal(standin, clientReady);
			const name = '<img src=x onerror="window.__pwned=1">';
			await standin.control('emit', {
				message: { command: 'prompt_secret', secret_name: name, requester: '<b>Radio</b>' }
			});
			const prompt = page.locator('[data-standard-dialog="prompt"]');
			await prompt.waitFor();
			assert.match(await prompt.innerText(), /<b>Radio<\/b> needs to know a secret/);
			assert.ok((await prompt.innerText()).includes(`Please enter your '${name}' secret/API key:`));
			await prompt.locator('input').fill('v4lue');
			await prompt.locator('input').press('Enter');
			const saved = await waitForJournal(standin, (e) => e.ws_in && e.op === 'save_secret');
			assert.deepEqual(
				{ name: saved[0].body.secret_name, value: saved[0].body.secret_value },
				{ name, value: 'v4lue' }
			);
			await standin.control('emit', {
				message: { command: 'skill_dialog', title: 'Hint', text: '**Bold** <img src=x onerror="window.__pwned=2">' }
			});
			const dialog = page.locator('[data-skill-dialog]');
			await dialog.waitFor();
			assert.equal(await dialog.locator('strong').innerText(), 'Bold');
			await page.waitForTimeout(300);
			assert.equal(await page.evaluate(() => window.__pwned), undefined);
			assert.deepEqual(errors, []);
		} finally {
			await close();
			await stopAll();
		}
	});

	it('lets a client loaded from another loopback address use the core of the host it came from', async () => {
		const site = await serveBuild('127.0.0.2');
		const standin = await core({
			bind: '127.0.0.2',
			allowOrigins: [site.url],
			args: ['--timeline=ready', `--fixture=${skipFirstRun}`]
		});
		const { page, close } = await answeredPage();
		// Every started utterance, by its length in samples.
		await page.addInitScript(() => {
			window.__started = [];
			const start = AudioBufferSourceNode.prototype.start;
			AudioBufferSourceNode.prototype.start = function (...args) {
				window.__started.push(this.buffer?.length ?? 0);
				return start.apply(this, args);
			};
		});
		try {
			await page.goto(site.url + '/');
			await page.waitForURL(/\/configs\/General$/, { timeout: 15_000 });
			await waitForJournal(standin, clientReady);
			await waitForJournal(standin, (e) => e.op === 'getClientAccountName');
			const player = page.getByTestId('audio-stream-player');
			await player.getByText('Ready').waitFor({ timeout: 10_000 });
			// The core's speech reaches this client: under 200 ms is dropped, 200 ms is played.
			await page.mouse.click(5, 5);
			await standin.control('audio', { samples: 3199 });
			await page.waitForTimeout(2600);
			assert.deepEqual(await page.evaluate(() => window.__started), []);
			await standin.control('audio', { samples: 3200 });
			await page.waitForFunction(() => window.__started.length === 1, null, { timeout: 5_000 });
			assert.deepEqual(await page.evaluate(() => window.__started), [3200]);
			// A client that is not the master client never signs in.
			await page.locator('[data-layout="config"][data-config="General"]').waitFor();
			assert.equal(await page.locator('[data-screen="login"]').count(), 0);
		} finally {
			await close();
			await site.close();
			await stopAll();
		}
	});
});
