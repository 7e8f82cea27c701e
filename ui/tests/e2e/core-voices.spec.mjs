// Voice previews against a stand-in of its own whose previews play for 1.5 s, with the page and the core on
// 127.0.0.2 (a client that is not the master, so it hears the core through the audio stream) and the desktop's
// autoplay policy set explicitly: the core speaks, the page only plays what the stream brings.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { useBrowser } from './harness.mjs';
import { fixtureFile, serveBuild, startCore, waitForJournal } from './core-harness.mjs';

const newPage = useBrowser({ args: ['--autoplay-policy=document-user-activation-required'] });
let site;
let core;

before(async () => {
	site = await serveBuild('127.0.0.2');
	core = await startCore({
		bind: '127.0.0.2',
		allowOrigins: [site.url],
		args: [
			'--timeline=ready',
			'--preview-ms=1500',
			`--fixture=${fixtureFile({ settings: { star_citizen: { plays: false } } })}`
		]
	});
});
after(async () => {
	await core?.stop();
	await site?.close();
});
beforeEach(() => core.control('reset'));

const ENGLISH = [
	'Hello commander. I am your Corvane. Ready and at your service!',
	'All systems are online. Awaiting your orders, commander.',
	'Voice link established. How can I assist you today?',
	'Roger that. Standing by for further instructions.',
	'Corvane reporting in. Everything looks good on my end.'
];

// Before the page's scripts: every audio context (its states go to the console, so that the test reads them without
// running a script in the page, which the driver would count as a user gesture) and every buffer started.
function spyOnAudio() {
	window.__started = [];
	const Native = window.AudioContext;
	window.AudioContext = class extends Native {
		constructor(...args) {
			super(...args);
			console.log(`audio-context: ${this.state}`);
			this.addEventListener('statechange', () => console.log(`audio-context: ${this.state}`));
		}
	};
	const start = AudioBufferSourceNode.prototype.start;
	AudioBufferSourceNode.prototype.start = function (...args) {
		window.__started.push({ sampleRate: this.buffer?.sampleRate, length: this.buffer?.length });
		return start.apply(this, args);
	};
}

/** Clippy's voices section, opened by its address; `states` collects the audio context's states. */
async function openVoices() {
	const opened = await newPage();
	const states = [];
	opened.page.on('console', (message) => {
		const found = message.text().match(/^audio-context: (\w+)$/);
		if (found) states.push(found[1]);
	});
	await opened.context.addInitScript(() => localStorage.setItem('corvane-ix.spokenLanguage', 'en'));
	await opened.context.addInitScript(spyOnAudio);
	await opened.page.goto(site.url + '/configs/General/edit/Clippy?tab=tts');
	return { ...opened, states };
}

const corvane = async (name) =>
	(await (await fetch(`${core.base}/config?config_name=General`)).json()).config.corvanes[name];

describe('voice previews', () => {
	it('asks the core to speak a listed phrase with the sound card; Stop gives the call up and stops the core', async () => {
		const { page, close, errors } = await openVoices();
		const preview = page.locator('[data-sound-section] [data-voice-preview]');
		await preview.click({ timeout: 15_000 });
		const [call] = await waitForJournal(core, (e) => e.op === 'playEdgeTts');
		assert.ok(ENGLISH.includes(call.query.text), call.query.text);
		assert.equal(call.query.as_written, 'false');
		const clippy = await corvane('Clippy');
		assert.deepEqual(call.body, { config: clippy.edge_tts, sound_config: clippy.sound });
		await assert.doesNotReject(page.locator('[data-sound-section] [data-voice-preview="playing"]').waitFor());
		assert.match(await preview.textContent(), /Stop/);

		await preview.click();
		await waitForJournal(core, (e) => e.op === 'stopPlayback');
		await waitForJournal(core, (e) => e.op === 'playEdgeTts' && e.cancelled === true);
		await page.locator('[data-sound-section] [data-voice-preview="idle"]').waitFor();
		assert.deepEqual(errors, []);
		await close();
	});

	it('hears the preview through the stream once the click has woken the audio context', async () => {
		const { page, close, states } = await openVoices();
		await waitForJournal(core, (e) => e.op === 'getEdgeVoices', 15_000);
		for (const until = Date.now() + 10_000; states.length === 0 && Date.now() < until;)
			await new Promise((r) => setTimeout(r, 100));
		assert.deepEqual(states, ['suspended']);

		await page.locator('[data-voice-picker] [data-voice-preview]').click();
		await waitForJournal(core, (e) => e.op === 'playEdgeTts');
		await page.waitForFunction(() => window.__started.length > 0, null, { timeout: 10_000 });
		assert.equal(states.at(-1), 'running');
		const [tone] = await page.evaluate(() => window.__started);
		assert.equal(tone.sampleRate, 16000);
		assert.ok(tone.length > 0);

		await page.locator('[data-testid="audio-stream-player"] button').first().click();
		await page.getByText('Messages: 1').waitFor({ timeout: 10_000 });
		await close();
	});
});
