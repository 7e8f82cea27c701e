// The frame around every page in a browser: the terms gate of a signed-in user who has not accepted the current
// terms, the product tour with a tutorial video, and the app header's controls, against the sign-in and web API
// fakes and a stand-in core of this file's own (so the core's messages and failures reach no other spec).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import WebSocket from 'ws';
import { baseUrl, useBrowser } from './harness.mjs';
import { forwardCoreSocket, waitForJournal, CORE_PORT } from './core-harness.mjs';
import { APP, signInPage, startSignInWorld } from './signin-harness.mjs';

const newPage = useBrowser();
// Another address of this machine: its pages are not the master client.
const LAN = 'http://127.0.0.2:5174';
let world;

const VIDEO = {
	id: 'tour-guide-application-settings',
	name: 'Settings in a minute',
	url: 'https://player.vimeo.com/video/1',
	type: 'video',
	platform: 'vimeo'
};

before(async () => {
	world = await startSignInWorld({
		core: { fixture: { settings: { voice_activation: { enabled: true } } }, origins: [LAN] },
		tour: true
	});
	world.api.state.media = [VIDEO];
});
after(async () => {
	await world?.close();
});

const control = async (path, body) => {
	const answer = await fetch(`${world.core.base}/__standin/${path}`, {
		method: 'POST',
		headers: { 'Content-Type': 'application/json' },
		body: JSON.stringify(body)
	});
	assert.ok(answer.ok, `${path}: ${answer.status}`);
};
const emit = (message) => control('emit', { message });
const journalHas = (op, test = () => true) => waitForJournal(world.core, (e) => e.op === op && test(e));

/** A master page inside the fakes' world, past the first-run question, recording the requests it makes. */
async function masterPage() {
	const opened = await signInPage(world, newPage, { followRedirects: false });
	await opened.page.addInitScript((app) => {
		if (location.origin !== app) return;
		localStorage.setItem('corvane-ix.spokenLanguage', 'en');
		// The tour the first start asks for would run on its own; here it runs from the Help button.
		const setItem = Storage.prototype.setItem;
		Storage.prototype.setItem = function (key, value) {
			if (key !== 'corvane-ix.pendingTour') setItem.call(this, key, value);
		};
	}, APP);
	opened.requests = [];
	opened.page.on('request', (request) => opened.requests.push(`${request.method()} ${request.url()}`));
	// The tutorial's player is an outside address; the page only needs it to answer.
	await opened.context.route('https://player.vimeo.com/**', (route) => route.fulfill({ body: '<!doctype html>' }));
	return opened;
}

async function signIn(page) {
	await page.goto(`${APP}/`);
	const login = page.locator('[data-screen="login"]');
	await login.waitFor({ timeout: 20_000 });
	await login.locator('[data-provider="github"]').click();
	await page.locator('[data-layout="config"]').waitFor({ timeout: 20_000 });
}

const gate = (page) => page.locator('[data-terms-gate]');
const button = (scope, name) => scope.getByRole('button', { name, exact: true });

describe('the frame of a signed-in window', { concurrency: false }, () => {
	let opened;
	after(() => opened?.close());

	it('asks for the current terms once: both texts, a change meanwhile, then accepted before the consent', async () => {
		opened = await masterPage();
		const { page, requests, errors } = opened;
		await signIn(page);
		await gate(page).locator('[data-terms-panel="terms"]').getByText('Local terms text.').waitFor({ timeout: 10_000 });
		assert.ok(
			requests.some((r) => /GET .*\/api\/v1\/legal\/terms\?.*v=2026-01-01/.test(r)),
			'the terms of the version'
		);
		assert.ok(
			requests.some((r) => /GET .*\/api\/v1\/legal\/privacy\?.*v=2026-01-01/.test(r)),
			'the privacy policy too'
		);

		// Newer terms come out while the dialog is open.
		world.api.bumpTerms('2026-07-01', { terms: '# Terms\n\nNewer terms text.' });
		await page.locator('[data-accept-box]').check();
		await page.locator('[data-consent]').check();
		await button(page, 'Continue').click();
		await page.getByText('The terms have just been updated.', { exact: false }).waitFor();
		await gate(page).getByText('Newer terms text.').waitFor();
		assert.equal(await page.locator('[data-accept-box]').isChecked(), false);

		await page.locator('[data-accept-box]').check();
		await button(page, 'Continue').click();
		await gate(page).waitFor({ state: 'detached' });
		const accepted = requests.findLastIndex((r) => /^POST .*\/api\/me\/terms$/.test(r));
		// The first start stores the default consent itself; the gate's is the one after the acceptance.
		const consent = requests.findIndex((r, i) => i > accepted && /^POST .*\/error-reporting\?enabled=true$/.test(r));
		assert.ok(accepted >= 0 && consent > accepted, `terms before consent: ${accepted} < ${consent}`);
		assert.equal([...world.api.accounts.values()][0].terms.accepted_version, '2026-07-01');

		await page.reload();
		await page.locator('[data-layout="config"]').waitFor({ timeout: 20_000 });
		await page.waitForTimeout(800);
		assert.equal(await gate(page).count(), 0);
		assert.deepEqual(errors, []);
	});

	it('runs the tour from Help: the hole and popup over each place, the video of its step, Finish', async () => {
		const { page } = opened;
		await button(page, 'Help').click();
		const popup = page.locator('[data-tour-popup]');
		await popup.waitFor();
		const titles = [];
		for (;;) {
			const title = (await popup.locator('h3').textContent()).trim();
			titles.push(title);
			if (title === 'Application settings') {
				await popup.locator(`iframe`).waitFor();
				assert.equal(await popup.locator(`[data-media="${VIDEO.id}"]`).count(), 1);
			}
			if ((await button(popup, 'Finish tutorial').count()) > 0) break;
			await button(popup, 'Next').click();
			await page.waitForFunction(
				(before) => document.querySelector('[data-tour-popup] h3')?.textContent?.trim() !== before,
				title
			);
		}
		assert.ok(titles.includes('Application settings') && titles.includes('More'), titles.join(', '));
		await button(popup, 'Finish tutorial').click();
		await popup.waitFor({ state: 'detached' });
	});

	it('header: stop, mute, a failing mute, Logs, then Log out ends on the start page', async () => {
		const { page } = opened;
		await emit({
			command: 'log',
			text: '',
			log_type: 'info',
			source: 'corvane',
			source_name: 'Computer',
			tag: 'playback_started'
		});
		const stop = page.locator('[data-stop-playback]');
		await stop.waitFor();
		await stop.click();
		await journalHas('stopPlayback');

		const choice = (value) => page.locator(`label:has(input[name="va-mute"][value="${value}"])`);
		const shows = (value) =>
			page.waitForFunction(
				(v) => document.querySelector(`input[name="va-mute"][value="${v}"]`)?.checked === true,
				value
			);
		await shows('listening');
		await choice('muted').click();
		await journalHas('startVoiceRecognition', (e) => e.query?.mute === 'true');
		await shows('muted');

		// The core refuses: the switch goes back to what it was.
		await control('fail', { op: 'startVoiceRecognition', status: 500, times: 1 });
		await choice('listening').click();
		await journalHas('startVoiceRecognition', (e) => e.query?.mute === 'false');
		await shows('muted');

		await page.locator('[data-user-menu] > button').click();
		await page.getByRole('menuitem', { name: 'Logs' }).click();
		await journalHas('openLogsDirectory');

		await page.locator('[data-user-menu] > button').click();
		await page.getByRole('menuitem', { name: 'Log out' }).click();
		await page.waitForURL(`${APP}/`);
	});

	it('without the tour in the client features there is no Help button', async () => {
		world.api.state.features = { show_videos: true, show_tour_guide: false };
		try {
			const { page } = opened;
			await page.goto(`${APP}/settings`);
			await page.locator('[data-frame="header"]').waitFor();
			await page.waitForTimeout(500);
			assert.equal(await button(page, 'Help').count(), 0);
		} finally {
			world.api.state.features = { show_videos: true, show_tour_guide: true };
		}
	});
});

/** Sends what the page asks of `from` to `to`. */
async function forward(context, from, to) {
	await context.route(`${from}/**`, async (route) => {
		try {
			await route.fulfill({ response: await route.fetch({ url: to + route.request().url().slice(from.length) }) });
		} catch {
			// The page went away meanwhile.
		}
	});
}

describe('the frame of a client on another address', () => {
	it('shows the account the core announces and the core starting off the start page', async () => {
		// Who is signed in at the window: the core keeps what the master client announced.
		const socket = new WebSocket(world.core.base.replace(/^http/, 'ws') + '/ws', { headers: { Origin: APP } });
		await new Promise((ok, fail) => socket.once('open', ok).once('error', fail));
		socket.send(JSON.stringify({ command: 'client_logged_in', account_name: 'Pilot Nine' }));
		socket.close();

		const { page, context, close } = await newPage();
		await forward(context, LAN, baseUrl());
		await forward(context, `http://127.0.0.2:${CORE_PORT}`, world.core.base);
		await forward(context, world.config.PUBLIC_API_BASE_URL.replace(/\/$/, ''), world.api.url);
		await forwardCoreSocket(context, world.core, LAN, '127.0.0.2');
		try {
			await page.goto(`${LAN}/configs/General`);
			await page.locator('[data-user-menu]').getByText('Pilot Nine').waitFor({ timeout: 15_000 });
			await emit({ command: 'core_state_changed', state: 'loading_config', message: null, progress: 0.5 });
			await page.locator('[data-frame="header"]').getByText('Loading configuration...').waitFor();
		} finally {
			await emit({ command: 'core_state_changed', state: 'ready', message: null, progress: null });
			await close();
		}
	});
});
