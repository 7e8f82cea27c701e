// The update toast inside the window (the fake bridge) against the shared stand-in: an update found at start-up is
// offered; "Install now" shows the download and install as the native side reports them; a failure stays.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { baseUrl, useBrowser } from './harness.mjs';

const newPage = useBrowser();
const MB = 1048576;

/** A window page on the configuration page whose native side found `available` and holds the install open. */
async function windowPage(available = '3.3.0') {
	const opened = await newPage({ bridge: true });
	await opened.context.addInitScript((version) => {
		const fake = window.__FAKE_BRIDGE__;
		fake.answer('get_update_status', { channel: 'unstable', available: version, error: null });
		fake.answer('plugin:app|version', '3.2.15');
		fake.answer('install_update', { hold: true });
	}, available);
	await opened.page.goto(`${baseUrl()}/configs/General`);
	return opened;
}

const toast = (page) => page.locator('[data-update-toast]');
const emit = (page, event, payload) => page.evaluate(([e, p]) => window.__FAKE_BRIDGE__.emit(e, p), [event, payload]);

describe('the update toast', () => {
	it('offers the update found before the page listened, and closes for that version only', async () => {
		const { page, close } = await windowPage();
		await toast(page).getByText('Corvane IX v3.3.0 is ready to install.').waitFor({ timeout: 15_000 });
		await toast(page).getByRole('button', { name: 'Close' }).click();
		await toast(page).waitFor({ state: 'detached' });
		await emit(page, 'update-available', '3.3.1');
		await toast(page).getByText('Corvane IX v3.3.1 is ready to install.').waitFor();
		await close();
	});

	it('Install now: progress with percent, MB and speed, then installing; a failure clears it and stays', async () => {
		const { page, close } = await windowPage();
		await toast(page).getByRole('button', { name: 'Install now' }).click({ timeout: 15_000 });
		const status = toast(page).locator('[data-update-status]');
		await status.getByText('Downloading v3.3.0... 0%').waitFor();
		assert.deepEqual(
			await page.evaluate(() => window.__FAKE_BRIDGE__.calls.filter((c) => c.cmd === 'install_update').length),
			1
		);

		await emit(page, 'update-downloading', '3.3.0');
		await emit(page, 'update-progress', {
			version: '3.3.0',
			percent: 42,
			downloaded: 42 * MB,
			total: 100 * MB,
			bytesPerSecond: 1.5 * MB
		});
		await status.getByText('Downloading v3.3.0... 42%').waitFor();
		assert.equal(await page.locator('[data-header-status]').getAttribute('title'), 'Downloading v3.3.0...');
		assert.equal(await toast(page).locator('[data-update-detail]').textContent(), '42 of 100 MB · 1.5 MB/s');
		assert.equal(await toast(page).getByRole('button', { name: 'Install now' }).count(), 0);

		await emit(page, 'update-progress', {
			version: '3.3.0',
			percent: null,
			downloaded: 5,
			total: null,
			bytesPerSecond: 9
		});
		await status.getByText('Downloading v3.3.0...', { exact: true }).waitFor();
		assert.equal(await toast(page).locator('[data-update-detail]').count(), 0);
		assert.equal(await toast(page).locator('[data-update-bar]').getAttribute('value'), null);

		await emit(page, 'update-installing', '3.3.0');
		await status.getByText('Installing v3.3.0. Corvane IX restarts in a moment.').waitFor();

		await emit(page, 'update-failed', 'The signature verification failed');
		await page.evaluate(() =>
			window.__FAKE_BRIDGE__.settle('install_update', { error: 'The signature verification failed' })
		);
		const failure = page.locator('[data-toast][data-type="error"]');
		await failure.getByText('Update failed: The signature verification failed').waitFor();
		await toast(page).getByRole('button', { name: 'Install now' }).waitFor();
		assert.equal(await failure.count(), 1);
		await close();
	});

	it('in a plain browser there is no update part', async () => {
		const { page, close, errors } = await newPage();
		await page.goto(`${baseUrl()}/configs/General`);
		await page.locator('[data-layout="config"]').waitFor({ timeout: 15_000 });
		assert.equal(await toast(page).count(), 0);
		assert.deepEqual(errors, []);
		await close();
	});
});
