import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { baseUrl, useBrowser } from './harness.mjs';

const newPage = useBrowser();

const IDS = [
	'wintry',
	'catppuccin',
	'cerberus',
	'crimson',
	'hamlindigo',
	'legacy',
	'mona',
	'nosh',
	'nouveau',
	'rocket',
	'terminus',
	'vintage'
];

/** Stores the appearance before the page's own scripts run and records the root's colour at the first frame. */
function prepare(stored) {
	for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
	requestAnimationFrame(() => {
		const root = document.documentElement;
		window.__firstFrame = root
			? { background: getComputedStyle(root).backgroundColor, dark: root.classList.contains('dark') }
			: null;
	});
}

describe('theme', () => {
	for (const [name, stored, color, dark] of [
		['the stored nosh theme in dark mode', { 'corvane-ix.theme': '"nosh"' }, 'oklch(9.69% 0 none)', true],
		['light mode with no theme stored', { 'corvane-ix.colorMode': '"light"' }, 'oklch(97.59% 0 264.7deg)', false]
	]) {
		it(`paints the anti-flash colour at the first frame: ${name}`, async () => {
			const { page, context, close } = await newPage();
			await context.addInitScript(prepare, stored);
			await page.goto(baseUrl() + '/settings');
			await page.waitForFunction(() => window.__firstFrame !== undefined);
			const first = await page.evaluate(() => window.__firstFrame);
			const expected = await page.evaluate((c) => {
				const probe = document.createElement('div');
				probe.style.backgroundColor = c;
				document.body.append(probe);
				return getComputedStyle(probe).backgroundColor;
			}, color);
			assert.deepEqual(first, { background: expected, dark });
			await close();
		});
	}

	it('each of the twelve palettes is in the style sheet and switches live', async () => {
		const { page, close } = await newPage();
		await page.goto(baseUrl() + '/');
		await page.locator('[data-page="start"]').waitFor();
		const primaries = await page.evaluate((ids) => {
			const root = document.documentElement;
			return ids.map((id) => {
				root.setAttribute('data-theme', id);
				return getComputedStyle(root).getPropertyValue('--color-primary-500').trim();
			});
		}, IDS);
		assert.ok(
			primaries.every((p) => p !== ''),
			`palette missing: ${IDS.filter((_, i) => !primaries[i])}`
		);
		assert.ok(new Set(primaries).size > 6, 'palettes should differ');
		// Dark mode follows the class, not the system's preference.
		const bodies = await page.evaluate(() => {
			const root = document.documentElement;
			const body = () => getComputedStyle(document.body).backgroundColor;
			root.classList.add('dark');
			const dark = body();
			root.classList.remove('dark');
			return { dark, light: body() };
		});
		assert.notEqual(bodies.dark, bodies.light);
		await close();
	});

	it('the stored theme is taken over by the app and kept on the root element', async () => {
		const { page, context, close } = await newPage();
		await context.addInitScript(() => localStorage.setItem('corvane-ix.theme', '"mona"'));
		await page.goto(baseUrl() + '/terms');
		await page.locator('[data-page="terms"]').waitFor();
		const state = await page.evaluate(() => ({
			theme: document.documentElement.dataset.theme,
			stored: localStorage.getItem('corvane-ix.colorMode')
		}));
		// The theme service writes its start values back, which only happens once the app runs.
		assert.deepEqual(state, { theme: 'mona', stored: '"dark"' });
		await close();
	});
});
