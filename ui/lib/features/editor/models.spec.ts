import { describe, expect, it } from 'vitest';
import type { CorvaneProModel } from '$lib/platform/core';
import {
	AI_FIXED,
	AI_KEYED,
	DEFAULT_FILTERS,
	corvaneProOptions,
	enrichModels,
	filterModels,
	isStaleDeployment,
	loadModels,
	modelBadges,
	providerGrids,
	sortModels,
	type ModelSource,
	type SelectorModel
} from './models';

const source: ModelSource = {
	getOpenaiModels: async () => [{ id: 'whisper-1' }, { id: 'gpt-4o-mini' }, { id: 'dall-e-3' }, { id: 'gpt-4.1' }],
	getGroqModels: async () => [
		{ id: 'llama', active: true },
		{ id: 'whisper-large', active: true },
		{ id: 'old', active: false }
	],
	getCerebrasModels: async () => [{ id: 'cb' }],
	getXaiModels: async () => [{ id: 'grok' }],
	getGoogleModels: async () => [
		{ name: 'models/gemini-flash', displayName: 'Gemini Flash' },
		{ name: 'models/no-display' },
		{ displayName: 'No name' }
	],
	getMistralModels: async () => [
		{ id: 'small', name: 'Small', capabilities: { function_calling: false } },
		{ id: 'pixtral', capabilities: { vision: true } },
		{ id: 'small', name: 'Small 2', capabilities: { function_calling: true, vision: false }, max_context_length: 32000 }
	],
	getOpenrouterModels: async () => [{ id: 'a/b', name: 'B', supported_parameters: ['tools', 'reasoning'] }],
	getCorvaneProModels: async () => PRO
};

const PRO: CorvaneProModel[] = [
	{ id: 'pro-old', name: 'Pro Old', available: false, is_default: true },
	{
		id: 'pro-fast',
		name: 'Pro Fast',
		available: true,
		is_default: true,
		supports_tool_calling: true,
		max_tokens: 128000
	},
	{ id: 'pro-vision', name: 'Pro Vision', available: true, supports_vision: true }
];

const model = (id: string, fields: Partial<SelectorModel> = {}): SelectorModel => ({ id, name: id, ...fields });
const ids = (models: SelectorModel[]) => models.map((m) => m.id);

describe('model lists', () => {
	it.each([
		[
			'openai',
			[
				['gpt-4.1', 'gpt-4.1'],
				['gpt-4o-mini', 'gpt-4o-mini']
			]
		],
		['groq', [['llama', 'llama']]],
		['google', [['Gemini Flash', 'gemini-flash']]],
		[
			'mistral',
			[
				['Small 2', 'small'],
				['pixtral', 'pixtral']
			]
		],
		['openrouter', [['B', 'a/b']]],
		['perplexity', [['sonar-deep-research', 'sonar-deep-research']]]
	])('%s offers %o', async (provider, entries) => {
		const list = (await loadModels(provider, source))!;
		expect(list.slice(0, entries.length).map((o) => [o.label, o.value])).toEqual(entries);
		if (provider !== 'perplexity') expect(list).toHaveLength(entries.length);
	});

	it('takes the last Mistral entry of an id and nothing for a typed local model', async () => {
		const [small] = (await loadModels('mistral', source))!;
		expect(small).toMatchObject({ supports_tool_calling: true, supports_vision: false, max_context_length: 32000 });
		expect(await loadModels('local_llm', source)).toBeUndefined();
	});

	it('pins the cloud tier automatic entry with the default available model, then all others', () => {
		const list = corvaneProOptions(PRO);
		expect(list.map((o) => [o.value, o.label, o.pinned ?? false])).toEqual([
			['', 'Automatic / default', true],
			['pro-old', 'Pro Old', false],
			['pro-vision', 'Pro Vision', false]
		]);
		expect(list[0]).toMatchObject({
			subtitle: 'Pro Fast',
			supports_tool_calling: true,
			supports_reasoning: false,
			max_context_length: 128000
		});
	});

	it.each([
		['pro-fast', true],
		['pro-old', true],
		['gone', true],
		['pro-vision', false],
		['', false]
	])('a deployment %o is stale: %s', (deployment, stale) => {
		expect(isStaleDeployment(PRO, deployment)).toBe(stale);
		expect(isStaleDeployment([], deployment)).toBe(false);
	});

	it('enriches with the entry first, its parameters for reasoning, the metadata where it is silent', () => {
		const meta = {
			x: {
				supports_reasoning: true,
				supports_tool_calling: false,
				supports_vision: true,
				max_tokens: 1000,
				input_cost_per_token: 1e-6
			},
			y: { supports_reasoning: true, max_tokens: 5 }
		};
		const [x, y, z] = enrichModels(
			[
				{ label: 'X', value: 'x', supports_tool_calling: true, max_context_length: 2000 },
				{ label: 'Y', value: 'y', supported_parameters: ['tools'] },
				{ label: 'Z', value: 'z', supported_parameters: ['include_reasoning'], supports_reasoning: false }
			],
			meta
		);
		expect(x).toMatchObject({
			supports_tool_calling: true,
			supports_vision: true,
			supports_reasoning: true,
			max_tokens: 2000,
			input_cost_per_token: 1e-6
		});
		expect(y).toMatchObject({ supports_reasoning: false, max_tokens: 5 });
		expect(y.supports_tool_calling).toBeUndefined();
		expect(z.supports_reasoning).toBe(false);
	});
});

describe('the model selector', () => {
	const MODELS = [
		model('gpt-4o', { supports_tool_calling: true, supports_vision: true }),
		model('both', {
			name: 'Both Known',
			supports_tool_calling: true,
			supports_vision: true,
			supports_reasoning: false
		}),
		model('unknown-tools', { supports_vision: true }),
		model('no-vision', { supports_tool_calling: true, supports_vision: false }),
		model('thinker', {
			name: 'Deep Thinker',
			supports_tool_calling: true,
			supports_vision: true,
			supports_reasoning: true
		})
	];

	it.each([
		[{}, ['both', 'unknown-tools', 'thinker']],
		[{ excludeUnknown: true }, ['both', 'thinker']],
		[{ tools: false, vision: false }, ['both', 'unknown-tools', 'no-vision', 'thinker']],
		[{ nonReasoning: true }, ['both', 'unknown-tools']],
		[{ nonReasoning: true, excludeUnknown: true }, ['both']],
		[{ search: 'deep THINK' }, ['thinker']],
		[{ search: 'known both' }, ['both']],
		[{ search: 'thinker both' }, []]
	])('filters %o to %o', (filters, expected) => {
		expect(ids(filterModels(MODELS, { ...DEFAULT_FILTERS, ...filters }))).toEqual(expected);
	});

	it.each([
		['recommended', ['pin', 'a', 'c', 'b', 'd']],
		['name_asc', ['pin', 'a', 'b', 'c', 'd']],
		['name_desc', ['pin', 'd', 'c', 'b', 'a']],
		['price_asc', ['pin', 'c', 'b', 'd', 'a']],
		['price_desc', ['pin', 'b', 'c', 'd', 'a']]
	] as const)('sorts %s with pinned first', (order, expected) => {
		const models = [
			model('d', { name: 'Delta' }),
			model('c', { name: 'charlie', supports_tool_calling: true, supports_vision: true, input_cost_per_token: 1e-6 }),
			model('pin', { name: 'Zulu', pinned: true }),
			model('b', {
				name: 'Bravo',
				supports_tool_calling: true,
				supports_reasoning: true,
				input_cost_per_token: 2e-6,
				output_cost_per_token: 4e-6
			}),
			model('a', { name: 'alpha', supports_tool_calling: true, supports_vision: true })
		];
		expect(ids(sortModels(models, order))).toEqual(expected);
	});

	it.each([
		[model('m'), false, ['No model metadata']],
		[
			model('m', { input_cost_per_token: 2.5e-6 }),
			false,
			['Tools unknown', 'Vision unknown', 'Context unknown', '$2.50']
		],
		[model('m', { input_cost_per_token: 2.5e-6 }), true, ['Tools unknown', 'Vision unknown', 'Context unknown']],
		[
			model('m', {
				supports_tool_calling: true,
				supports_vision: false,
				supports_reasoning: true,
				max_tokens: 1_500_000,
				input_cost_per_token: 1e-6,
				output_cost_per_token: 3e-6
			}),
			false,
			['Tools', 'No vision', 'Reasoning', '1.5M', '$1.00/$3.00']
		],
		[
			model('m', { supports_tool_calling: false, max_input_tokens: 128_400, max_tokens: 9 }),
			false,
			['No tools', 'Vision unknown', '128K']
		],
		[model('m', { supports_vision: true, max_tokens: 999 }), false, ['Tools unknown', 'Vision', '999']]
	])('badges of %o (prices hidden: %s)', (entry, hidePrice, texts) => {
		expect(modelBadges(entry, hidePrice).map((b) => b.text)).toEqual(texts);
	});
});

describe('the AI provider selector', () => {
	const registry = Object.fromEntries([...AI_FIXED, ...AI_KEYED].map((id) => [id, { id }]));

	it.each([
		[
			[],
			['corvane_pro', 'local_llm'],
			['google', 'openrouter', 'groq', 'cerebras', 'openai', 'xai', 'perplexity', 'mistral']
		],
		[
			['openai', 'google'],
			['corvane_pro', 'local_llm', 'google', 'openai'],
			['openrouter', 'groq', 'cerebras', 'xai', 'perplexity', 'mistral']
		]
	])('with keys for %o shows %o above and %o under Bring Your Own Key', (keys, upper, lower) => {
		expect(providerGrids(registry, AI_FIXED, AI_KEYED, (id) => keys.includes(id))).toEqual({ upper, lower });
	});

	it('skips providers the registry does not know', () => {
		const { openai: _gone, ...partial } = registry;
		expect(providerGrids(partial, AI_FIXED, AI_KEYED, () => true).upper).not.toContain('openai');
	});
});
