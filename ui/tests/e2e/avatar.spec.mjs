// The avatar dialogs in the browser: the crop dialog's answer pixel by pixel, and the studio's main road in the
// editor of a client that is not the master (the variant pictures come from the core's own address, so their
// canvas export needs its CORS answer).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { baseUrl, useBrowser } from './harness.mjs';
import { routeToCore, startFreeStandin, waitForJournal } from './core-harness.mjs';
import { buildKitPage } from './kit-page/build.mjs';

const newPage = useBrowser();
const origin = () => new URL(baseUrl()).origin;

const PALETTE = {
	red: [208, 48, 48],
	green: [48, 160, 64],
	blue: [48, 96, 208],
	yellow: [224, 192, 32]
};

/** The picture's size and the nearest palette colour ("clear" when transparent) at each point. */
async function colours(page, src, points) {
	const read = await page.evaluate(
		async ({ src, points }) => {
			const image = new Image();
			image.src = src;
			await image.decode();
			const canvas = Object.assign(document.createElement('canvas'), {
				width: image.naturalWidth,
				height: image.naturalHeight
			});
			const context = canvas.getContext('2d');
			context.drawImage(image, 0, 0);
			return {
				size: [canvas.width, canvas.height],
				at: points.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data))
			};
		},
		{ src, points }
	);
	const name = ([r, g, b, a]) =>
		a < 16
			? 'clear'
			: Object.entries(PALETTE).sort(
					([, p], [, q]) => Math.hypot(p[0] - r, p[1] - g, p[2] - b) - Math.hypot(q[0] - r, q[1] - g, q[2] - b)
				)[0][0];
	return { size: read.size, at: read.at.map(name) };
}

describe('crop dialog', () => {
	it('answers the square under the frame after Fill, a drag and Fit', async () => {
		const { page, close, errors } = await newPage();
		try {
			const script = await buildKitPage();
			/** The dialog over a picture whose first half along its longer side is red, the second blue. */
			async function open(width, height) {
				await page.setContent('<!doctype html><html><body></body></html>');
				await page.addScriptTag({ content: script });
				const picture = await page.evaluate(
					([width, height]) => {
						const canvas = Object.assign(document.createElement('canvas'), { width, height });
						const context = canvas.getContext('2d');
						context.fillStyle = 'rgb(208,48,48)';
						context.fillRect(0, 0, width, height);
						context.fillStyle = 'rgb(48,96,208)';
						if (width > height) context.fillRect(width / 2, 0, width / 2, height);
						else context.fillRect(0, height / 2, width, height / 2);
						return canvas.toDataURL('image/png');
					},
					[width, height]
				);
				await page.evaluate((image) => window.kit.crop(image), picture);
				await page.waitForFunction(() => document.querySelector('.svelte-easy-crop-image')?.complete);
			}
			const viewport = page.locator('.svelte-easy-crop-container');
			const save = async (count) => {
				await page.getByRole('button', { name: 'Save' }).click();
				await page.waitForFunction((n) => window.__answers.length === n, count);
				return page.evaluate((n) => window.__answers[n - 1].image, count);
			};
			const points = [
				[10, 256],
				[500, 256],
				[100, 10]
			];
			const cases = [
				// Fill on opening: the middle 500 × 500, half red and half blue.
				['fill', async () => {}, ['red', 'blue', 'red']],
				// 144 viewport pixels to the right at scale 0.576: the square starts 250 source pixels further left.
				[
					'drag',
					async () => {
						const box = await viewport.boundingBox();
						await page.mouse.move(box.x + 192, box.y + 192);
						await page.mouse.down();
						await page.mouse.move(box.x + 264, box.y + 192, { steps: 4 });
						await page.mouse.move(box.x + 336, box.y + 192, { steps: 4 });
						await page.mouse.up();
					},
					['red', 'red', 'red']
				],
				// The whole picture in the frame: above and below it nothing.
				['fit', () => page.getByRole('button', { name: 'Fit' }).click(), ['red', 'blue', 'clear']]
			];
			await open(1000, 500);
			for (const [index, [name, act, expected]] of cases.entries()) {
				await act();
				const answer = await save(index + 1);
				const got = await colours(page, answer, points);
				assert.deepEqual(got, { size: [512, 512], at: expected }, name);
			}
			// Upright, Fill takes the middle 500 × 500 too: red above, blue below.
			await open(500, 1000);
			const got = await colours(page, await save(1), [
				[256, 10],
				[256, 500],
				[10, 100]
			]);
			assert.deepEqual(got, { size: [512, 512], at: ['red', 'blue', 'red'] }, 'tall');
			assert.deepEqual(errors, []);
		} finally {
			await close();
		}
	});
});

describe('avatar studio', () => {
	let core;
	before(async () => {
		core = await startFreeStandin({ allowOrigin: origin() });
	});
	after(() => core?.stop());

	it('writes, generates, changes a variant and an upload, and saves a 512 × 512 avatar the reload shows', async () => {
		const { page, context, close, errors } = await newPage();
		try {
			await page.setViewportSize({ width: 1400, height: 1000 });
			await context.addInitScript(() => localStorage.setItem('corvane-ix.spokenLanguage', 'en'));
			await routeToCore(context, core, origin(), new URL(baseUrl()).hostname);
			const editor = `${baseUrl()}/configs/General/edit/Clippy`;
			await page.goto(editor);
			await page.locator('[data-page="editor"][data-corvane="Clippy"]').waitFor();
			await page.locator('[data-avatar-generate]').click();
			const studio = page.getByTestId('avatar-studio');
			await studio.getByTestId('variant-count').filter({ hasText: '2 / 2' }).waitFor();
			const prompt = studio.locator('textarea[rows="6"]');

			await studio.locator('textarea[rows="3"]').fill('a tall hat');
			await studio.getByRole('button', { name: 'Write detailed prompt' }).click();
			// The field is there before the core's prompt arrives.
			await page.waitForFunction(
				() => document.querySelector('[data-testid="avatar-studio"] textarea[rows="6"]')?.value !== ''
			);
			assert.equal(
				await prompt.inputValue(),
				'portrait of Clippy, cinematic still, 35mm film, soft rim light, a tall hat'
			);
			await studio.getByRole('button', { name: 'Anime' }).click();
			assert.equal(
				await prompt.inputValue(),
				'portrait of Clippy, anime style (cel shaded), vivid colours, a tall hat'
			);
			await studio.getByRole('button', { name: 'Generate image' }).click();
			await studio.getByTestId('variant-count').filter({ hasText: '3 / 3' }).waitFor();

			await studio.getByRole('tab', { name: 'Change an image' }).click();
			await studio.locator('textarea[rows="3"]').fill('a red hat');
			await studio.getByRole('button', { name: 'Write detailed prompt' }).click();
			await prompt.and(page.locator(':not([disabled])')).waitFor();
			assert.equal(await prompt.inputValue(), 'changed portrait of Clippy, a red hat');
			await studio.getByRole('button', { name: 'Generate image' }).click();
			await studio.getByTestId('variant-count').filter({ hasText: '4 / 4' }).waitFor();
			await studio.locator('input[type="file"]').setInputFiles({
				name: 'own.png',
				mimeType: 'image/png',
				buffer: Buffer.from(
					'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==',
					'base64'
				)
			});
			await studio.getByRole('button', { name: 'Use the selected variant' }).waitFor();
			await studio.getByRole('button', { name: 'Generate image' }).click();
			await studio.getByTestId('variant-count').filter({ hasText: '5 / 5' }).waitFor();
			const generated = (await core.journal()).filter((e) => e.op === 'generateAvatarVariant');
			assert.deepEqual(
				generated.map((e) => [e.body.style, e.body.reference?.slice(0, 14) ?? null]),
				[
					['anime', null],
					['none', 'variant-2.png'],
					['none', 'data:image/png']
				]
			);

			// The first load for the canvas fails; the retry with a fresh query answers.
			await core.control('fail', { op: 'avatarFile', times: 1 });
			await page.getByRole('button', { name: 'Save' }).click();
			await studio.waitFor({ state: 'detached' });
			const files = await waitForJournal(core, (e) => e.op === 'avatarFile' && 'canvas' in e.query);
			assert.equal(files[0].path, '/avatar-files/Clippy/variant-4.png');
			await waitForJournal(core, (e) => e.op === 'saveCorvaneConfig');
			const stored = await (await fetch(`${core.base}/config/corvanes?config_name=General`)).json();
			const avatar = stored.find((f) => f.name === 'Clippy').avatar;
			const png = Buffer.from(avatar.slice(avatar.indexOf(',') + 1), 'base64');
			assert.equal(png.toString('latin1', 12, 16), 'IHDR');
			assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [512, 512]);

			await page.reload();
			const shown = page.locator('[data-avatar-drop] img');
			await shown.waitFor();
			assert.equal(await shown.getAttribute('src'), avatar);
			// The centred square of the three bands is the centre band alone.
			const got = await colours(page, avatar, [
				[2, 2],
				[256, 256],
				[509, 509]
			]);
			assert.deepEqual(got, { size: [512, 512], at: ['blue', 'blue', 'blue'] });

			// "Crop" hands the served variant to the crop dialog, whose Save reads it through CORS as well.
			await page.locator('[data-avatar-generate]').click();
			await studio.getByTestId('variant-count').filter({ hasText: '5 / 5' }).waitFor();
			await studio.getByRole('button', { name: 'Crop', exact: true }).click();
			await page.waitForFunction(() => document.querySelector('.svelte-easy-crop-image')?.complete);
			await page.getByRole('button', { name: 'Save' }).click();
			await page.getByTestId('crop-avatar').waitFor({ state: 'detached' });
			let cropped = avatar;
			for (let i = 0; i < 50 && cropped === avatar; i++) {
				await page.waitForTimeout(100);
				const files = await (await fetch(`${core.base}/config/corvanes?config_name=General`)).json();
				cropped = files.find((f) => f.name === 'Clippy').avatar;
			}
			// Fill over the 192 × 64 bands: the frame holds the centre band.
			const again = await colours(page, cropped, [
				[2, 2],
				[509, 509]
			]);
			assert.deepEqual(again, { size: [512, 512], at: ['blue', 'blue'] });
			assert.deepEqual(errors, []);
		} finally {
			await close();
		}
	});
});
