#!/usr/bin/env node
// The model selector with 400 OpenRouter models and 3000 metadata keys, against the same names as plain rows;
// run by hand (needs ui/node_modules and Debian's chromium):
//
//   node bench/model-selector/run.mjs [rounds]
//
//  1. Open: from the call until the last card is painted, against plain rows of the names.
//  2. One keystroke in the search field until the filtered list is painted, against filtering the plain rows.
// Prints the medians and their ratios (wanted: at most 3 and 2).
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(join(root, 'ui/package.json'));
const { chromium } = require('playwright-core');
const { buildKitPage } = await import(join(root, 'ui/tests/e2e/kit-page/build.mjs'));
const rounds = Number(process.argv[2] ?? 7);
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const vendors = ['openai', 'google', 'anthropic', 'meta-llama', 'mistral', 'qwen', 'deepseek', 'x-ai'];
const options = Array.from({ length: Number(process.env.N ?? 400) }, (_, i) => {
	const id = `${vendors[i % vendors.length]}/model-${i}`;
	return {
		label: `Model ${i} ${vendors[i % vendors.length]}`,
		value: id,
		supported_parameters: i % 3 ? ['tools'] : ['tools', 'reasoning']
	};
});
const metadata = {};
for (let i = 0; i < 3000; i++)
	metadata[`${vendors[i % vendors.length]}/other-${i}`] = {
		supports_vision: i % 2 === 0,
		max_tokens: 8000 + i
	};
for (let i = 0; i < options.length; i += 2)
	metadata[options[i].value] = {
		supports_vision: true,
		supports_tool_calling: true,
		max_input_tokens: 128000,
		input_cost_per_token: 1e-6 * (i % 7),
		output_cost_per_token: 2e-6
	};

const script = await buildKitPage();
const browser = await chromium.launch({
	executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium'
});
const painted = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));

async function round() {
	const page = await browser.newPage({
		viewport: { width: 1280, height: 900 }
	});
	await page.setContent('<!doctype html><html><body></body></html>');
	await page.addScriptTag({ content: script });
	const open = await page.evaluate(
		async ({ options, metadata, painted }) => {
			const frame = new Function(`return (${painted})`)();
			const t0 = performance.now();
			await window.kit.modelSelector(options, metadata);
			await frame();
			const selector = performance.now() - t0;
			const t1 = performance.now();
			const list = document.createElement('div');
			for (const o of options) {
				const row = document.createElement('div');
				row.textContent = o.label;
				list.append(row);
			}
			document.body.append(list);
			await frame();
			return {
				selector,
				plain: performance.now() - t1,
				lookup: window.__lookupMs
			};
		},
		{ options, metadata, painted: painted.toString() }
	);
	const key = await page.evaluate(async (painted) => {
		const frame = new Function(`return (${painted})`)();
		const field = document.querySelector('[data-model-search]');
		const t0 = performance.now();
		field.value = '1';
		field.dispatchEvent(new Event('input', { bubbles: true }));
		await frame();
		const selector = performance.now() - t0;
		const rows = [...document.body.lastElementChild.children];
		const t1 = performance.now();
		for (const row of rows) row.hidden = !row.textContent.includes('1');
		await frame();
		return { selector, plain: performance.now() - t1 };
	}, painted.toString());
	await page.close();
	return { open, key };
}

const results = [];
for (let i = 0; i < rounds; i++) results.push(await round());
await browser.close();
const report = (name, pick) => {
	const selector = median(results.map((r) => pick(r).selector));
	const plain = median(results.map((r) => pick(r).plain));
	console.log(
		`${name}: selector ${selector.toFixed(1)} ms, plain rows ${plain.toFixed(1)} ms, ratio ${(selector / plain).toFixed(2)}`
	);
};
report('open to last card painted', (r) => r.open);
report('one search keystroke', (r) => r.key);
console.log(
	`of the opening, metadata lookup and enrichment: ${median(results.map((r) => r.open.lookup)).toFixed(1)} ms`
);
