#!/usr/bin/env node
// 150 commands with 8 actions each in list rows: the truncating action summaries (laid out invisibly, measured,
// cut to what fits with a "+N") against the same summaries in full without measuring. Run by hand (needs
// ui/node_modules and Debian's chromium):
//
//   node bench/command-list/run.mjs [rounds]
//
//  1. Mount until every row shows its settled "+N".
//  2. One resize of the rows until they are measured again.
// Prints the medians and the ratio of mount plus resize (wanted: at most 1.5).
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(join(root, 'ui/package.json'));
const { chromium } = require('playwright-core');
const { buildKitPage } = await import(join(root, 'ui/tests/e2e/kit-page/build.mjs'));
const rounds = Number(process.argv[2] ?? 7);
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const actions = (i) => [
	{ keyboard: { hotkey: `ctrl+${i % 10}`, hold: 0.25 } },
	{ wait: 0.5 },
	{ mouse: { button: 'left' } },
	{ mouse: { move: [10, -5] } },
	{ write: `command text ${i}` },
	{ audio: { files: [{ name: 'alarm.wav', path: 'alerts' }], wait: true } },
	{ keyboard: { hotkey: 'shift+n' } },
	{ wait: 2 }
];
const commands = Array.from({ length: 150 }, (_, i) => actions(i));

const script = await buildKitPage();
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium' });

async function round(truncate) {
	const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
	await page.setContent('<!doctype html><html><body></body></html>');
	await page.addScriptTag({ content: script });
	const result = await page.evaluate(
		async ({ commands, truncate }) => {
			const frames = (n) =>
				new Promise((done) => {
					const step = (left) => (left ? requestAnimationFrame(() => step(left - 1)) : done());
					step(n);
				});
			const t0 = performance.now();
			const table = window.kit.commandSummaries(commands, truncate, 420);
			// The summaries measure on the frame after mounting; the next one paints what they kept.
			await frames(3);
			const mount = performance.now() - t0;
			const more = table.querySelectorAll('[data-more]').length;
			const t1 = performance.now();
			table.style.width = '300px';
			await frames(3);
			return { mount, resize: performance.now() - t1, more, after: table.querySelectorAll('[data-more]').length };
		},
		{ commands, truncate }
	);
	await page.close();
	return result;
}

const truncating = [];
const full = [];
for (let i = 0; i < rounds; i++) {
	truncating.push(await round(true));
	full.push(await round(false));
}
await browser.close();
const sum = (r) => r.mount + r.resize;
const a = median(truncating.map(sum));
const b = median(full.map(sum));
console.log(
	`truncating: mount ${median(truncating.map((r) => r.mount)).toFixed(1)} ms, resize ${median(truncating.map((r) => r.resize)).toFixed(1)} ms (rows with "+N": ${truncating[0].more}, after the resize ${truncating[0].after})`
);
console.log(
	`full, unmeasured: mount ${median(full.map((r) => r.mount)).toFixed(1)} ms, resize ${median(full.map((r) => r.resize)).toFixed(1)} ms`
);
console.log(`ratio ${(a / b).toFixed(2)} (wanted: at most 1.5)`);
