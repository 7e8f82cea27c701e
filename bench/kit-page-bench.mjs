// What the list benchmarks share: Debian's chromium with the kit page's script, a painted-frame wait that runs
// inside the page, the rounds and the report of medians and ratios against plain rows.
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(join(root, 'ui/package.json'));
const { chromium } = require('playwright-core');

export const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

/** Two animation frames: what was changed before has been painted. Passed into pages as its source text. */
export const painted = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));

/**
 * The opening: `window.kit[call](...args)` until the last card is painted, against plain rows of `labels` (left as
 * the page's last element for the keystroke). Also answers what the kit page noted as `__lookupMs`.
 */
export function opening(page, call, args, labels) {
	return page.evaluate(
		async ({ call, args, labels, painted }) => {
			const frame = new Function(`return (${painted})`)();
			const t0 = performance.now();
			await window.kit[call](...args);
			await frame();
			const selector = performance.now() - t0;
			const t1 = performance.now();
			const list = document.createElement('div');
			for (const label of labels) {
				const row = document.createElement('div');
				row.textContent = label;
				list.append(row);
			}
			document.body.append(list);
			await frame();
			return { selector, plain: performance.now() - t1, lookup: window.__lookupMs };
		},
		{ call, args, labels, painted: painted.toString() }
	);
}

/**
 * One keystroke ("1") in the component's search field until the filtered list is painted, against hiding the plain
 * rows (the page's last element) that do not hold it.
 */
export function keystroke(page, field) {
	return page.evaluate(
		async ({ field, painted }) => {
			const frame = new Function(`return (${painted})`)();
			const input = document.querySelector(field);
			const t0 = performance.now();
			input.value = '1';
			input.dispatchEvent(new Event('input', { bubbles: true }));
			await frame();
			const selector = performance.now() - t0;
			const rows = [...document.body.lastElementChild.children];
			const t1 = performance.now();
			for (const row of rows) row.hidden = !row.textContent.includes('1');
			await frame();
			return { selector, plain: performance.now() - t1 };
		},
		{ field, painted: painted.toString() }
	);
}

/** Runs `round(page)` on a fresh page with the kit script `rounds` times; answers the results. */
export async function kitPageRounds(rounds, round) {
	const { buildKitPage } = await import(join(root, 'ui/tests/e2e/kit-page/build.mjs'));
	const script = await buildKitPage();
	const browser = await chromium.launch({ executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium' });
	const results = [];
	try {
		for (let i = 0; i < rounds; i++) {
			const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
			await page.setContent('<!doctype html><html><body></body></html>');
			await page.addScriptTag({ content: script });
			results.push(await round(page));
			await page.close();
		}
	} finally {
		await browser.close();
	}
	return results;
}

/** Prints the medians of one measure of the component and of the plain rows, and their ratio. */
export function report(results, name, pick, what) {
	const component = median(results.map((r) => pick(r).selector));
	const plain = median(results.map((r) => pick(r).plain));
	console.log(
		`${name}: ${what} ${component.toFixed(1)} ms, plain rows ${plain.toFixed(1)} ms, ratio ${(component / plain).toFixed(2)}`
	);
}
