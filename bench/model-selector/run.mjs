#!/usr/bin/env node
// The model selector with 400 OpenRouter models and 3000 metadata keys, against the same names as plain rows;
// run by hand (needs ui/node_modules and Debian's chromium):
//
//   node bench/model-selector/run.mjs [rounds]
//
//  1. Open: from the call until the last card is painted, against plain rows of the names.
//  2. One keystroke in the search field until the filtered list is painted, against filtering the plain rows.
// Prints the medians and their ratios (wanted: at most 3 and 2).
import { keystroke, kitPageRounds, median, opening, report } from '../kit-page-bench.mjs';

const rounds = Number(process.argv[2] ?? 7);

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

async function round(page) {
	const open = await opening(page, 'modelSelector', [options, metadata], options.map((o) => o.label));
	const key = await keystroke(page, '[data-model-search]');
	return { open, key };
}

const results = await kitPageRounds(rounds, round);
report(results, 'open to last card painted', (r) => r.open, 'selector');
report(results, 'one search keystroke', (r) => r.key, 'selector');
console.log(
	`of the opening, metadata lookup and enrichment: ${median(results.map((r) => r.open.lookup)).toFixed(1)} ms`
);
