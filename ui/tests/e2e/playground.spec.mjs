// The Support Model Lab drawer against a stand-in of its own, from the shared site on 127.0.0.2 (a client that is
// not the master): opened from the Support Model card, each tab's run, a failure in its tab, runs side by side,
// and closing that drops a held answer.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { baseUrl, useBrowser } from './harness.mjs';
import { followLink, routeToCore, startFreeStandin, waitForJournal } from './core-harness.mjs';

const newPage = useBrowser();
const origin = () => new URL(baseUrl()).origin;
let core;

before(async () => {
	core = await startFreeStandin({ allowOrigin: origin() });
});
after(() => core?.stop());
beforeEach(() => core.control('reset'));

async function openLab() {
	const tab = await newPage();
	await tab.page.setViewportSize({ width: 1280, height: 900 });
	await tab.context.addInitScript(() => localStorage.setItem('corvane-ix.spokenLanguage', 'en'));
	await routeToCore(tab.context, core, origin(), new URL(baseUrl()).hostname);
	await tab.page.goto(baseUrl() + '/');
	// The first page of a fresh browser may take long on a loaded machine.
	await tab.page.locator('[data-channel-view]').waitFor({ timeout: 60_000 });
	await followLink(tab.page, '/settings?tab=general');
	await tab.page.locator('[data-open-playground]').click();
	await tab.page.locator('[data-playground]').waitFor();
	return tab;
}

const tabButton = (page, id) => page.locator(`[data-playground-tab="${id}"]`).click();
const numberBox = (page, name) => page.locator(`div:has(input[name="${name}"]) > input[data-number-box]`);

async function setNumber(page, name, value) {
	const box = numberBox(page, name);
	await box.fill(String(value));
	await box.press('Enter');
	await box.blur();
}

describe('Support Model Lab', { concurrency: false }, () => {
	it('opens from the Support Model card on its benchmark, which draws a bar per support operation', async () => {
		const { page, close } = await openLab();
		try {
			assert.equal(await page.getByRole('dialog').getByText('Support Model Lab', { exact: true }).count(), 1);
			assert.equal(await page.locator('[data-playground-tab="benchmark"]').getAttribute('aria-selected'), 'true');
			await setNumber(page, 'benchmarkIterations', 5);
			await page.locator('[data-benchmark-run]').click();
			await page.locator('[data-benchmark-result]').waitFor();
			const [call] = await waitForJournal(core, (e) => e.op === 'playgroundBenchmark');
			assert.equal(call.query.iterations, '5');
			const answer = await (
				await fetch(`${core.base}/settings/local-ai/playground/benchmark?iterations=5`, { method: 'POST' })
			).json();
			const support = answer.snapshots.filter((s) => s.label.startsWith('support_'));
			assert.equal(await page.locator('[data-column="support"] [data-bar]').count(), support.length);
			assert.equal(await page.locator('[data-column="embed"] [data-size-chart]').count(), 1);
			assert.equal(await page.locator('[data-comparison]').count(), 1);
		} finally {
			await close();
		}
	});

	it('Send (3x) lists #1 to #3; a 422 shows "Validation Error" in the Preset card and no toast', async () => {
		const { page, close } = await openLab();
		try {
			await tabButton(page, 'chat');
			await setNumber(page, 'chat_iterations', 3);
			await page.getByRole('button', { name: 'Send (3x)' }).click();
			await page.locator('[data-response]').nth(2).waitFor();
			assert.deepEqual(await page.locator('[data-response-number]').allTextContents(), ['#1', '#2', '#3']);
			await core.control('fail', { op: 'playgroundChat', status: 422, detail: 'top_k out of range' });
			await page.getByRole('button', { name: 'Send (3x)' }).click();
			await page.locator('[data-preset-card] [data-run-error]').waitFor();
			assert.equal(await page.locator('[data-preset-card] [data-run-error]').textContent(), 'Validation Error');
			assert.equal(await page.locator('[data-response]').count(), 0);
			assert.equal(await page.locator('[data-toast]').count(), 0);
		} finally {
			await close();
		}
	});

	it('a held chat and an embed run land in their own tabs', async () => {
		const { page, close } = await openLab();
		try {
			await core.control('delay', { op: 'playgroundChat', ms: 1500 });
			await tabButton(page, 'chat');
			await page.locator('[data-send]').click();
			await tabButton(page, 'embed');
			await page.locator('[data-embed-run]').click();
			await page.locator('[data-embedding]').first().waitFor();
			assert.equal(await page.locator('[data-embedding]').count(), 12);
			await tabButton(page, 'chat');
			await page.locator('[data-response]').waitFor();
			assert.equal(await page.locator('[data-embedding]').count(), 0);
		} finally {
			await close();
		}
	});

	it('an answer held past closing is dropped: reopening shows the defaults', async () => {
		const { page, close } = await openLab();
		try {
			await core.control('delay', { op: 'playgroundChat', ms: 1200 });
			await tabButton(page, 'chat');
			const user = page.locator('#playground-user');
			const fresh = await user.inputValue();
			await user.fill('Held message');
			await page.locator('[data-send]').click();
			await waitForJournal(core, (e) => e.op === 'playgroundChat');
			await page.keyboard.press('Escape');
			await page.locator('[data-playground]').waitFor({ state: 'detached' });
			await page.waitForTimeout(1500);
			await page.locator('[data-open-playground]').click();
			await tabButton(page, 'chat');
			assert.equal(await page.locator('#playground-user').inputValue(), fresh);
			assert.equal(await page.locator('[data-response]').count(), 0);
		} finally {
			await close();
		}
	});
});
