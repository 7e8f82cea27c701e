// The account page of a signed-in user against the sign-in and web API fakes: the name reaches the menu at once,
// the picture is cut and uploaded, providers are linked and unlinked at the sign-in fake, and deleting the account
// ends on the login screen.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { useBrowser } from './harness.mjs';
import { APP, signInAs, signInPage, startSignInWorld } from './signin-harness.mjs';

const newPage = useBrowser();
let world;

before(async () => {
	world = await startSignInWorld({ api: { termsAccepted: true }, tour: true });
});
after(async () => {
	await world?.close();
});

/** A page signed in as `email`, on the account page with its cards loaded. */
async function accountPage(email) {
	const opened = await signInPage(world, newPage);
	await signInAs(world, opened.page, email);
	await opened.page.goto(`${APP}/account`);
	await opened.page.locator('[data-card="signin-methods"] [data-identity]').first().waitFor({ timeout: 15_000 });
	return opened;
}

const avatarPosts = () => world.api.log.filter((e) => e.method === 'POST' && e.path === '/api/me/avatar').length;

/** A PNG of three vertical bands (red, green, blue) of 250, 500 and 250 pixels, made in the page. */
const bandsPng = (page) =>
	page.evaluate(async () => {
		const canvas = document.createElement('canvas');
		canvas.width = 1000;
		canvas.height = 500;
		const g = canvas.getContext('2d');
		[
			['#ff0000', 0, 250],
			['#00ff00', 250, 500],
			['#0000ff', 750, 250]
		].forEach(([colour, x, w]) => {
			g.fillStyle = colour;
			g.fillRect(x, 0, w, 500);
		});
		return canvas.toDataURL('image/png').split(',')[1];
	});

describe('account page', { concurrency: false }, () => {
	it('shows a saved name in the user menu at once, and the cut picture', async () => {
		const { page, errors, close } = await accountPage('ana@corvane.test');
		const field = page.getByLabel('Display name');
		await field.fill('  Ana Nova ');
		await page.getByRole('button', { name: 'Save' }).click();
		await page.locator('[data-user-menu]').getByText('Ana Nova').waitFor();
		await page.getByText('Name saved.').waitFor();

		const png = { name: 'bands.png', mimeType: 'image/png', buffer: Buffer.from(await bandsPng(page), 'base64') };
		await page.locator('[data-avatar-picker]').setInputFiles(png);
		const picture = page.locator('[data-avatar-zone] img[src*="/storage/v1/object/public/"]');
		await picture.waitFor();
		const seen = await picture.evaluate(async (img) => {
			const blob = await (await fetch(img.src)).blob();
			const bitmap = await createImageBitmap(blob);
			const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
			const g = canvas.getContext('2d');
			g.drawImage(bitmap, 0, 0);
			const at = (x, y) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3));
			return { type: blob.type, size: [bitmap.width, bitmap.height], corners: [at(2, 2), at(253, 128), at(128, 253)] };
		});
		assert.equal(seen.type, 'image/jpeg');
		assert.deepEqual(seen.size, [256, 256]);
		for (const [r, g, b] of seen.corners)
			assert.ok(r < 40 && g > 215 && b < 40, `not the green middle: ${seen.corners}`);

		// Choosing the same file again uploads it again.
		await page.locator('[data-avatar-picker]').setInputFiles(png);
		await page.waitForFunction(() => document.querySelector('[data-avatar-picker]')?.disabled === false);
		assert.equal(avatarPosts(), 2);
		assert.deepEqual(errors, []);
		await close();
	});

	it('ignores a GIF dropped on the picture and takes a PNG', async () => {
		const { page, close } = await accountPage('gif@corvane.test');
		const before = avatarPosts();
		const dropOn = (type) =>
			page.locator('[data-avatar-zone]').evaluate(async (zone, type) => {
				const canvas = document.createElement('canvas');
				canvas.width = canvas.height = 8;
				const blob = await new Promise((done) => canvas.toBlob(done, type));
				const data = new DataTransfer();
				data.items.add(new File([type === 'image/png' ? blob : 'GIF89a'], 'dropped', { type }));
				for (const name of ['dragenter', 'dragover', 'drop']) {
					zone.dispatchEvent(new DragEvent(name, { dataTransfer: data, bubbles: true, cancelable: true }));
				}
			}, type);
		await dropOn('image/gif');
		await page.waitForTimeout(300);
		assert.equal(avatarPosts(), before);
		assert.equal(await page.locator('[data-avatar-zone] img').getAttribute('src'), '/corvane-ix.svg');
		await dropOn('image/png');
		await page.locator('[data-avatar-zone] img[src*="/storage/v1/object/public/"]').waitFor();
		assert.equal(avatarPosts(), before + 1);
		await close();
	});

	it('links a provider through the sign-in fake and unlinks it again', async () => {
		const { page, close } = await accountPage('link@corvane.test');
		assert.deepEqual(await page.locator('[data-identity]').evaluateAll((l) => l.map((e) => e.dataset.identity)), [
			'google'
		]);
		await page.locator('[data-keep-one]').waitFor();
		// The browser's part at the service: follow the link address there, then come back with its code.
		const linked = new Promise((done) =>
			page.route('**/auth/v1/link?**', async (route) => {
				const answer = await fetch(route.request().url(), { redirect: 'manual' });
				done(answer.headers.get('location'));
				// A page of its own rather than an aborted load, whose error page could cut into the way back.
				await route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>Linking</title>' });
			})
		);
		await page.getByRole('button', { name: 'Add GitHub' }).click();
		const back = await linked;
		await page.waitForURL('**/auth/v1/link?**');
		assert.match(back, /^http:\/\/localhost:5173\/auth\/callback\?code=/);
		await page.goto(back);
		await page.waitForURL(`${APP}/`);
		await page.goto(`${APP}/account`);
		const chips = page.locator('[data-identity]');
		await page.locator('[data-identity="github"]').waitFor({ timeout: 15_000 });
		assert.equal(await page.locator('[data-keep-one]').count(), 0);

		await page.locator('[data-identity="github"]').getByRole('button', { name: 'Remove' }).click();
		await page.locator('[data-keep-one]').waitFor();
		assert.deepEqual(await chips.evaluateAll((l) => l.map((e) => e.dataset.identity)), ['google']);
		await close();
	});

	it('deletes the account after the typed confirmation and lands on the login screen', async () => {
		const { page, errors, close } = await accountPage('gone@corvane.test');
		// Deleting ends on the start page, which goes on with the first-run questions of a browser that has not
		// finished them (this page met them before it signed in); a user on the account page has.
		await page.evaluate(() => {
			localStorage.setItem('corvane-ix.spokenLanguage', 'en');
			sessionStorage.removeItem('corvane-ix.firstStartSetup');
		});
		await page.getByRole('button', { name: 'Delete account' }).click();
		const modal = page.locator('[data-modal="delete-account"]');
		await modal.getByLabel('Type your account email to confirm:').fill(' GONE@corvane.test ');
		await page.getByRole('button', { name: 'Delete my account' }).click();
		await page.locator('[data-screen="login"]').waitFor({ timeout: 15_000 });
		await page.getByText('Your account has been deleted.').waitFor();
		assert.equal(world.auth.userByEmail('gone@corvane.test', false), null);
		assert.equal(await page.evaluate(() => localStorage.getItem('corvane.device_token')), null);
		assert.deepEqual(errors, []);
		await close();
	});
});
