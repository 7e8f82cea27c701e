// Voice previews in the master client (signed in through the fakes): the core speaks, the page plays nothing.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { useBrowser } from './harness.mjs';
import { waitForJournal } from './core-harness.mjs';
import { APP, signInAs, signInPage, startSignInWorld } from './signin-harness.mjs';

const newPage = useBrowser();
let world;

before(async () => {
	world = await startSignInWorld({ api: { termsAccepted: true }, core: { args: ['--preview-ms=1500'] } });
});
after(async () => {
	await world?.close();
});

describe('voice previews in the master client', () => {
	it('ask the core to speak with the Corvane voice and sound, read Stop while held and stop the core', async () => {
		const opened = await signInPage(world, newPage);
		const { page, close, errors } = opened;
		await opened.context.addInitScript(() => {
			window.__started = 0;
			const start = AudioBufferSourceNode.prototype.start;
			AudioBufferSourceNode.prototype.start = function (...args) {
				window.__started++;
				return start.apply(this, args);
			};
		});
		await signInAs(world, page, 'vera@corvane.test');
		await page.goto(`${APP}/configs/General/edit/Clippy?tab=tts`);
		const preview = page.locator('[data-voice-picker] [data-voice-preview]');
		await preview.click({ timeout: 15_000 });
		const [call] = await waitForJournal(world.core, (e) => e.op === 'playEdgeTts');
		assert.deepEqual(Object.keys(call.body).sort(), ['config', 'sound_config']);
		assert.equal(call.body.config.voice, 'en-US-GuyNeural');
		assert.equal(call.body.sound_config.volume, 1);
		await page.locator('[data-voice-picker] [data-voice-preview="playing"]').waitFor();
		assert.match(await preview.textContent(), /Stop/);
		await preview.click();
		await waitForJournal(world.core, (e) => e.op === 'stopPlayback');
		await page.waitForTimeout(2500);
		assert.equal(await page.evaluate(() => window.__started), 0);
		assert.deepEqual(errors, []);
		await close();
	});
});
