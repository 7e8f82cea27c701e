// The audio stream of a client that is not the master, against a stand-in that sends exact frames: utterances by
// their gaps, bad frames, the output's first gesture, the widget's controls and the reconnect.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { baseUrl, useBrowser } from './harness.mjs';
import { routeToCore, startFreeStandin, waitForJournal } from './core-harness.mjs';

const newPage = useBrowser();
const origin = () => new URL(baseUrl()).origin;

describe('audio stream', { concurrency: false }, () => {
	let core;
	let tab;
	let player;
	const started = () => tab.page.evaluate(() => window.__started.splice(0));
	const waitStarted = (count, timeout = 8_000) =>
		tab.page.waitForFunction((n) => window.__started.length >= n, count, { timeout });

	before(async () => {
		core = await startFreeStandin({ allowOrigin: origin() });
		tab = await newPage();
		await tab.context.addInitScript(() => {
			localStorage.setItem('corvane-ix.spokenLanguage', 'en');
			// Every started playback by its length in samples, and the output's gain stages.
			window.__started = [];
			window.__contexts = [];
			window.__gains = [];
			const start = AudioBufferSourceNode.prototype.start;
			AudioBufferSourceNode.prototype.start = function (...args) {
				window.__started.push(this.buffer?.length ?? 0);
				return start.apply(this, args);
			};
			const createGain = AudioContext.prototype.createGain;
			AudioContext.prototype.createGain = function () {
				// This browser lets the output run before any gesture, whatever its autoplay flag says; held as a
				// stricter browser holds it, it must be resumed by the first click.
				if (!window.__contexts.length) setTimeout(() => this.suspend(), 0);
				window.__contexts.push(this);
				const gain = createGain.call(this);
				window.__gains.push(gain);
				return gain;
			};
		});
		await routeToCore(tab.context, core, origin(), new URL(baseUrl()).hostname);
		await tab.page.goto(`${baseUrl()}/configs/General`);
		player = tab.page.getByTestId('audio-stream-player');
		await player.getByText('Ready').waitFor({ timeout: 15_000 });
	});
	after(async () => {
		await tab?.close();
		await core?.stop();
	});

	it('resumes the suspended output on the first click', async () => {
		await tab.page.waitForFunction(() => window.__contexts[0]?.state === 'suspended');
		await tab.page.mouse.click(5, 5);
		await tab.page.waitForFunction(() => window.__contexts[0].state === 'running');
	});

	it('joins frames across a 1500 ms gap and plays the first utterance at a 2100 ms gap', async () => {
		await core.control('audio', { samples: 3200, gap_ms: 1500 });
		await waitStarted(1);
		await tab.page.waitForTimeout(300);
		assert.deepEqual(await started(), [6400]);
		await core.control('audio', { samples: 3200, gap_ms: 2100 });
		await waitStarted(2);
		assert.deepEqual(await started(), [3200, 3200]);
	});

	it('ignores a text frame and reports a frame of odd length', async () => {
		await player.locator('button').first().click();
		const chunks = player.getByText(/^Chunks: /);
		const before = await chunks.textContent();
		await core.control('audio', { text_frame: 'hello' });
		await tab.page.waitForTimeout(300);
		assert.equal(await chunks.textContent(), before);
		assert.equal(await player.getByText('Error processing audio data').count(), 0);
		await core.control('audio', { odd: true });
		await player.getByText('Error processing audio data').waitFor();
		assert.equal(await chunks.textContent(), before);
	});

	it('sets the volume, plays the test pattern and plays a collecting utterance on Play Now', async () => {
		await player.locator('input[type="range"]').fill('0.25');
		await player.getByText('🔊 25%').waitFor();
		assert.equal(await tab.page.evaluate(() => window.__gains[0].gain.value), 0.25);
		await player.getByRole('button', { name: 'Test' }).click();
		await waitStarted(1);
		assert.deepEqual(await started(), [32000]);
		await core.control('audio', { ms: 1500 });
		await player.getByRole('button', { name: 'Play Now' }).click();
		await waitStarted(1);
		const [early] = await started();
		assert.ok(early > 0 && early < 24000, `played ${early} samples`);
	});

	it('shows "Disconnected" when the stream drops and "Ready" again no sooner than 3000 ms later', async () => {
		const since = (await core.journal()).at(-1)?.seq ?? 0;
		await core.control('ws/close', { audio: true });
		await player.getByText('Disconnected').waitFor();
		await player.getByText('Ready').waitFor({ timeout: 6_000 });
		const [closed] = await waitForJournal(core, (e) => e.seq > since && e.op === 'audioClose');
		const [opened] = await waitForJournal(core, (e) => e.seq > closed.seq && e.op === 'audioOpen');
		assert.ok(opened.t_ms - closed.t_ms >= 3000, `reopened after ${opened.t_ms - closed.t_ms} ms`);
	});
});
