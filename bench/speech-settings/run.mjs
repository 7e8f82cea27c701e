#!/usr/bin/env node
// The speech settings' long lists against plain rows of the same texts in the same browser; run by hand (needs
// ui/node_modules and Debian's chromium):
//
//   node bench/speech-settings/run.mjs [rounds]
//
//  1. A hotword preset's editor with 5,000 words: from the call until the chips are painted, and one filter
//     keystroke ("a") until the filtered chips are painted.
//  2. The pronunciation block with a preset of 2,000 rules: from the call until its first rows are painted (the
//     list shows the rows in view of its scroll box), against all the plain rows.
// Prints the medians and their ratios (wanted: at most 3).
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(join(root, 'ui/package.json'));
const { chromium } = require('playwright-core');
const { buildKitPage } = await import(join(root, 'ui/tests/e2e/kit-page/build.mjs'));
const rounds = Number(process.argv[2] ?? 7);
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const syllables = ['qua', 'ham', 'mer', 'cru', 'sad', 'er', 'idr', 'is', 'on', 'ta'];
const word = (i) => syllables[i % 10] + syllables[Math.floor(i / 10) % 10] + syllables[Math.floor(i / 100) % 10] + i;
const words = Array.from({ length: 5000 }, (_, i) => word(i));
const rules = Array.from({ length: 2000 }, (_, i) => ({
	written: word(i).toUpperCase(),
	spoken: word(i)
}));

const script = await buildKitPage();
const browser = await chromium.launch({
	executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium'
});
const painted = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));

async function page() {
	const opened = await browser.newPage({
		viewport: { width: 1280, height: 900 }
	});
	await opened.setContent('<!doctype html><html><body></body></html>');
	await opened.addScriptTag({ content: script });
	return opened;
}

/** Plain rows of the texts, each with the given number of cells. */
const plainRows = (cells) =>
	`const list = document.createElement('div');
	for (const text of texts) {
		const row = document.createElement('div');
		for (let c = 0; c < ${cells}; c++) { const cell = document.createElement('span'); cell.textContent = text; row.append(cell); }
		list.append(row);
	}
	document.body.append(list);`;

async function editorRound() {
	const tab = await page();
	const result = await tab.evaluate(
		async ({ words, painted, plain }) => {
			const frame = new Function(`return (${painted})`)();
			const until = async (test) => {
				while (!test()) await frame();
			};
			const chips = () => document.querySelectorAll('[data-preset-editor] [data-chip]:not([hidden])').length;
			const t0 = performance.now();
			window.kit.presetEditor(words);
			await until(() => chips() === words.length);
			const editor = performance.now() - t0;
			const field = document.querySelector('[name="stt-preset-filter"]');
			const wanted = words.filter((w) => w.includes('a')).length;
			const t1 = performance.now();
			field.value = 'a';
			field.dispatchEvent(new Event('input', { bubbles: true }));
			await until(() => chips() === wanted);
			const filter = performance.now() - t1;
			const t2 = performance.now();
			new Function('texts', plain)(words);
			await frame();
			const plainOpen = performance.now() - t2;
			const rows = [...document.body.lastElementChild.children];
			const t3 = performance.now();
			for (const row of rows) row.hidden = !row.textContent.includes('a');
			await frame();
			return {
				open: { editor, plain: plainOpen },
				filter: { editor: filter, plain: performance.now() - t3 }
			};
		},
		{ words, painted: painted.toString(), plain: plainRows(1) }
	);
	await tab.close();
	return result;
}

async function rulesRound() {
	const tab = await page();
	const result = await tab.evaluate(
		async ({ rules, painted, plain }) => {
			const frame = new Function(`return (${painted})`)();
			const t0 = performance.now();
			window.kit.pronunciation(rules);
			while (document.querySelectorAll('[data-pronunciation-preset] [data-pronunciation-row]').length === 0)
				await frame();
			const block = performance.now() - t0;
			const t1 = performance.now();
			new Function('texts', plain)(rules.map((r) => r.written));
			await frame();
			return { editor: block, plain: performance.now() - t1 };
		},
		{ rules, painted: painted.toString(), plain: plainRows(2) }
	);
	await tab.close();
	return result;
}

const editor = [];
const block = [];
for (let i = 0; i < rounds; i++) {
	editor.push(await editorRound());
	block.push(await rulesRound());
}
await browser.close();
const report = (name, list) => {
	const mine = median(list.map((r) => r.editor));
	const plain = median(list.map((r) => r.plain));
	console.log(`${name}: ${mine.toFixed(1)} ms, plain rows ${plain.toFixed(1)} ms, ratio ${(mine / plain).toFixed(2)}`);
};
report(
	'preset editor, 5,000 words, open to painted',
	editor.map((r) => r.open)
);
report(
	'preset editor, filter "a"',
	editor.map((r) => r.filter)
);
report('pronunciation, 2,000 preset rules, open to painted', block);
