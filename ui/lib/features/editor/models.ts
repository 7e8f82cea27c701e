// The conversation models of each provider: where their lists come from, what the model selector filters, sorts
// and shows, and the warning that offers to clear a Corvane's history after a model change.
import { m } from '$lib/kit/i18n';
import type {
	CorvaneConfig,
	CorvaneProModel,
	GoogleModel,
	GroqModel,
	MistralModel,
	ModelId,
	ModelMetadata,
	OpenrouterModel
} from '$lib/platform/core';
import { perplexityModels } from '$lib/features/workspace';

/** One entry of a provider's model list. */
export interface ModelOption {
	label: string;
	value: string;
	subtitle?: string;
	pinned?: boolean;
	supported_parameters?: string[];
	supports_tool_calling?: boolean;
	supports_vision?: boolean;
	supports_reasoning?: boolean;
	max_context_length?: number;
}

/** What the model selector shows of a model; unknown values are undefined. */
export interface SelectorModel extends Pick<
	ModelMetadata,
	| 'supports_tool_calling'
	| 'supports_vision'
	| 'supports_reasoning'
	| 'max_tokens'
	| 'max_input_tokens'
	| 'max_output_tokens'
	| 'input_cost_per_token'
	| 'output_cost_per_token'
> {
	id: string;
	name: string;
	subtitle?: string;
	pinned?: boolean;
}

export interface ModelSource {
	getOpenaiModels(): PromiseLike<ModelId[]>;
	getGroqModels(): PromiseLike<GroqModel[]>;
	getCerebrasModels(): PromiseLike<ModelId[]>;
	getXaiModels(): PromiseLike<ModelId[]>;
	getGoogleModels(): PromiseLike<GoogleModel[]>;
	getMistralModels(): PromiseLike<MistralModel[]>;
	getOpenrouterModels(): PromiseLike<OpenrouterModel[]>;
	getCorvaneProModels(): PromiseLike<CorvaneProModel[]>;
}

const plain = (ids: ModelId[]): ModelOption[] => ids.map(({ id }) => ({ label: id, value: id }));

/** The default of the cloud tier: the first available entry marked default, else the first available one. */
export function corvaneProDefault(models: readonly CorvaneProModel[]): CorvaneProModel | undefined {
	const offered = models.filter((model) => model.available !== false);
	return offered.find((model) => model.is_default) ?? offered[0];
}

/** The cloud tier's list: "Automatic / default" pinned first, then every other model. */
export function corvaneProOptions(models: readonly CorvaneProModel[]): ModelOption[] {
	const chosen = corvaneProDefault(models);
	const entry = (model: CorvaneProModel) => ({
		supports_tool_calling: model.supports_tool_calling,
		supports_vision: model.supports_vision,
		supports_reasoning: false,
		max_context_length: model.max_tokens
	});
	return [
		{
			label: m.config_corvane_pro_model_automatic(),
			value: '',
			pinned: true,
			...(chosen ? { subtitle: chosen.name, ...entry(chosen) } : {})
		},
		...models
			.filter((model) => model.id !== chosen?.id)
			.map((model) => ({ label: model.name, value: model.id, ...entry(model) }))
	];
}

/** A deployment that is the default anyway, or that names no available model, goes back to automatic. */
export function isStaleDeployment(models: readonly CorvaneProModel[], deployment: string | null | undefined): boolean {
	if (models.length === 0 || !deployment) return false;
	if (deployment === corvaneProDefault(models)?.id) return true;
	return !models.some((model) => model.id === deployment && model.available !== false);
}

/** Loads the list of a provider; none for the local LLM, whose model is typed. */
export async function loadModels(provider: string, source: ModelSource): Promise<ModelOption[] | undefined> {
	switch (provider) {
		case 'openai':
			return plain(
				(await source.getOpenaiModels())
					.filter(({ id }) => id.includes('gpt'))
					.sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0))
			);
		case 'groq':
			return plain((await source.getGroqModels()).filter((model) => model.active && !model.id.includes('whisper')));
		case 'cerebras':
			return plain(await source.getCerebrasModels());
		case 'xai':
			return plain(await source.getXaiModels());
		case 'google':
			return (await source.getGoogleModels())
				.filter((model) => model.displayName && model.name)
				.map((model) => ({ label: model.displayName!, value: model.name!.replace(/^models\//, '') }));
		case 'mistral': {
			// The last entry of an id wins, at the place of its first.
			const byId = new Map<string, ModelOption>();
			for (const model of await source.getMistralModels()) {
				byId.set(model.id, {
					label: model.name || model.id,
					value: model.id,
					supports_tool_calling: model.capabilities?.function_calling,
					supports_vision: model.capabilities?.vision,
					max_context_length: model.max_context_length as number | undefined
				});
			}
			return [...byId.values()];
		}
		case 'openrouter':
			return (await source.getOpenrouterModels()).map((model) => ({
				label: model.name,
				value: model.id,
				supported_parameters: model.supported_parameters
			}));
		case 'perplexity':
			return perplexityModels.map((id) => ({ label: id, value: id }));
		case 'corvane_pro':
			return corvaneProOptions(await source.getCorvaneProModels());
		default:
			return undefined;
	}
}

const known = <T>(value: T | null | undefined): value is T => value !== undefined && value !== null;

/** The selector's view of a list: the entries' own values first, the metadata where they are silent. */
export function enrichModels(
	options: readonly ModelOption[],
	metadata: Readonly<Record<string, ModelMetadata>>
): SelectorModel[] {
	return options.map((option) => {
		const meta = metadata[option.value] ?? {};
		let reasoning = meta.supports_reasoning;
		if (option.supported_parameters)
			reasoning = ['reasoning', 'include_reasoning'].some((p) => option.supported_parameters!.includes(p));
		if (known(option.supports_reasoning)) reasoning = option.supports_reasoning;
		return {
			id: option.value,
			name: option.label,
			subtitle: option.subtitle,
			pinned: option.pinned,
			supports_tool_calling: option.supports_tool_calling ?? meta.supports_tool_calling ?? undefined,
			supports_vision: option.supports_vision ?? meta.supports_vision ?? undefined,
			supports_reasoning: reasoning ?? undefined,
			max_tokens: option.max_context_length ?? meta.max_tokens ?? undefined,
			max_input_tokens: meta.max_input_tokens,
			max_output_tokens: meta.max_output_tokens,
			input_cost_per_token: meta.input_cost_per_token,
			output_cost_per_token: meta.output_cost_per_token
		};
	});
}

export interface ModelFilters {
	search: string;
	tools: boolean;
	vision: boolean;
	nonReasoning: boolean;
	excludeUnknown: boolean;
}

export const DEFAULT_FILTERS: ModelFilters = {
	search: '',
	tools: true,
	vision: true,
	nonReasoning: false,
	excludeUnknown: false
};

export function filterModels(models: readonly SelectorModel[], filters: ModelFilters): SelectorModel[] {
	const words = filters.search.toLowerCase().split(/\s+/).filter(Boolean);
	// Unknown passes unless unknown is excluded.
	const passes = (value: boolean | undefined, wanted: boolean) =>
		value === wanted || (!known(value) && !filters.excludeUnknown);
	return models.filter((model) => {
		if (model.id === 'gpt-4o') return false;
		if (words.length > 0) {
			const text = `${model.name} ${model.id}`.toLowerCase();
			if (!words.every((word) => text.includes(word))) return false;
		}
		if (filters.excludeUnknown && !(known(model.supports_tool_calling) && known(model.supports_vision))) return false;
		if (filters.tools && !passes(model.supports_tool_calling, true)) return false;
		if (filters.vision && !passes(model.supports_vision, true)) return false;
		if (filters.nonReasoning && !passes(model.supports_reasoning, false)) return false;
		return true;
	});
}

export const SORT_ORDERS = ['recommended', 'name_asc', 'name_desc', 'price_asc', 'price_desc'] as const;
export type SortOrder = (typeof SORT_ORDERS)[number];

export const sortLabel = (order: SortOrder) =>
	({
		recommended: m.model_selector_sort_recommended,
		name_asc: m.model_selector_sort_name_asc,
		name_desc: m.model_selector_sort_name_desc,
		price_asc: m.model_selector_sort_price_asc,
		price_desc: m.model_selector_sort_price_desc
	})[order]();

const collator = new Intl.Collator();

const score = (model: SelectorModel) =>
	(model.supports_tool_calling === true ? 4 : 0) +
	(model.supports_vision === true ? 2 : 0) +
	(model.supports_reasoning !== true ? 1 : 0);

const meanPrice = (model: SelectorModel) =>
	((model.input_cost_per_token ?? 0) + (model.output_cost_per_token ?? 0)) / 2;

function byPrice(a: SelectorModel, b: SelectorModel, direction: 1 | -1): number {
	const x = meanPrice(a);
	const y = meanPrice(b);
	if (x === 0 || y === 0) return x === y ? 0 : x === 0 ? 1 : -1;
	return (x - y) * direction;
}

export function sortModels(models: readonly SelectorModel[], order: SortOrder): SelectorModel[] {
	const compare: Record<SortOrder, (a: SelectorModel, b: SelectorModel) => number> = {
		recommended: (a, b) => score(b) - score(a) || collator.compare(a.name, b.name),
		name_asc: (a, b) => collator.compare(a.name, b.name),
		name_desc: (a, b) => collator.compare(b.name, a.name),
		price_asc: (a, b) => byPrice(a, b, 1),
		price_desc: (a, b) => byPrice(a, b, -1)
	};
	return [...models].sort((a, b) => Number(Boolean(b.pinned)) - Number(Boolean(a.pinned)) || compare[order](a, b));
}

/** A context size: millions with one decimal, thousands rounded, else the number. */
export function formatContext(tokens: number, millionDecimals = 1): string {
	if (tokens >= 1_000_000) return `${(tokens / 1_000_000).toFixed(millionDecimals)}M`;
	if (tokens >= 1_000) return `${Math.round(tokens / 1_000)}K`;
	return String(tokens);
}

const perMillion = (cost: number) => `$${(cost * 1_000_000).toFixed(2)}`;

/** Input and output price per million tokens, as far as they are known. */
export function formatPrice(
	model: Pick<SelectorModel, 'input_cost_per_token' | 'output_cost_per_token'>
): string | undefined {
	const prices = [model.input_cost_per_token, model.output_cost_per_token].filter(known).map(perMillion);
	return prices.length > 0 ? prices.join('/') : undefined;
}

export type BadgeTone = 'good' | 'bad' | 'unknown' | 'info';

export const BADGE_TONES: Record<BadgeTone, string> = {
	good: 'preset-tonal-success',
	bad: 'preset-tonal-error',
	unknown: 'preset-tonal-surface opacity-80',
	info: 'preset-tonal-primary'
};

export interface ModelBadge {
	kind: 'metadata' | 'tools' | 'vision' | 'reasoning' | 'context' | 'price';
	text: string;
	tooltip: string;
	tone: BadgeTone;
}

/** The badges' texts, read once per list: hundreds of cards would otherwise ask the catalogue for each. */
export function badgeTexts() {
	return {
		noMetadata: [m.model_selector_no_metadata(), m.model_selector_tooltip_no_metadata()],
		tools: [
			[m.model_selector_capability_tools(), m.model_selector_tooltip_tools()],
			[m.model_selector_capability_no_tools(), m.model_selector_tooltip_no_tools()],
			[m.model_selector_capability_tools_unknown(), m.model_selector_tooltip_tools_unknown()]
		],
		vision: [
			[m.model_selector_capability_vision(), m.model_selector_tooltip_vision()],
			[m.model_selector_capability_no_vision(), m.model_selector_tooltip_no_vision()],
			[m.model_selector_capability_vision_unknown(), m.model_selector_tooltip_vision_unknown()]
		],
		reasoning: [m.model_selector_capability_reasoning(), m.model_selector_tooltip_reasoning()],
		context: [m.model_selector_tooltip_context()],
		contextUnknown: [m.model_selector_capability_context_unknown(), m.model_selector_tooltip_context_unknown()],
		price: [m.model_selector_tooltip_pricing()]
	} as const;
}

export type BadgeTexts = ReturnType<typeof badgeTexts>;

const TONES = ['good', 'bad', 'unknown'] as const;

function capability(kind: 'tools' | 'vision', value: boolean | undefined, texts: BadgeTexts): ModelBadge {
	const at = value === true ? 0 : value === false ? 1 : 2;
	const [text, tooltip] = texts[kind][at];
	return { kind, text, tooltip, tone: TONES[at] };
}

/** The badges of a card in the model selector. */
export function modelBadges(model: SelectorModel, hidePrice: boolean, texts: BadgeTexts = badgeTexts()): ModelBadge[] {
	const context = model.max_input_tokens ?? model.max_tokens;
	const price = formatPrice(model);
	const anything =
		[model.supports_tool_calling, model.supports_vision, model.supports_reasoning, context].some(known) ||
		price !== undefined;
	if (!anything) {
		const [text, tooltip] = texts.noMetadata;
		return [{ kind: 'metadata', text, tooltip, tone: 'unknown' }];
	}
	const badges = [
		capability('tools', model.supports_tool_calling, texts),
		capability('vision', model.supports_vision, texts)
	];
	if (model.supports_reasoning === true) {
		const [text, tooltip] = texts.reasoning;
		badges.push({ kind: 'reasoning', text, tooltip, tone: 'info' });
	}
	if (known(context))
		badges.push({ kind: 'context', text: formatContext(context), tooltip: texts.context[0], tone: 'info' });
	else {
		const [text, tooltip] = texts.contextUnknown;
		badges.push({ kind: 'context', text, tooltip, tone: 'unknown' });
	}
	if (!hidePrice && price) badges.push({ kind: 'price', text: price, tooltip: texts.price[0], tone: 'info' });
	return badges;
}

/** The field of a provider's section that holds its model. */
export function modelField(provider: string): { section: string; field: string } | undefined {
	if (provider === 'corvane_pro') return { section: 'corvane_pro', field: 'conversation_deployment' };
	if (provider === 'local_llm') return { section: 'local_llm', field: 'conversation_model' };
	if (['openai', 'groq', 'cerebras', 'xai', 'google', 'openrouter', 'mistral', 'perplexity'].includes(provider))
		return { section: provider, field: 'conversation_model' };
	return undefined;
}

export function selectedModelOf(config: CorvaneConfig, provider: string): string {
	const at = modelField(provider);
	if (!at) return '';
	const section = (config as Record<string, unknown>)[at.section] as Record<string, unknown> | undefined;
	const value = section?.[at.field];
	return typeof value === 'string' ? value : '';
}

export function setSelectedModel(config: CorvaneConfig, provider: string, model: string): void {
	const at = modelField(provider);
	if (!at) return;
	const record = config as Record<string, Record<string, unknown> | undefined>;
	(record[at.section] ??= {})[at.field] = model;
}

/** The event that saves a provider's model choice. */
export const MODEL_CHANGE = {
	openai: 'openAiConfigChanged',
	groq: 'groqConfigChanged',
	cerebras: 'cerebrasConfigChanged',
	xai: 'xaiConfigChanged',
	google: 'googleConfigChanged',
	openrouter: 'openRouterConfigChanged',
	mistral: 'mistralConfigChanged',
	perplexity: 'perplexityConfigChanged',
	corvane_pro: 'corvaneProConfigChanged',
	local_llm: 'localLlmConfigChanged'
} as const;

/** The selector's title for a provider. */
export function selectorTitle(provider: string, cloudName: string): string {
	const names: Record<string, string> = {
		openai: 'OpenAI',
		groq: 'Groq',
		cerebras: 'Cerebras',
		xai: 'xAI',
		google: 'Google',
		openrouter: 'OpenRouter',
		corvane_pro: cloudName,
		mistral: 'Mistral',
		perplexity: 'Perplexity'
	};
	return names[provider] ? `Select ${names[provider]} Model` : m.model_selector_title();
}

/** The provider selector's two grids: what can be used now above, providers still lacking their key below. */
export function providerGrids<T>(
	registry: Readonly<Record<string, T>>,
	fixed: readonly string[],
	keyed: readonly string[],
	hasKey: (id: string) => boolean
): { upper: string[]; lower: string[] } {
	const listed = (ids: readonly string[]) => ids.filter((id) => registry[id] !== undefined);
	return {
		upper: listed([...fixed, ...keyed.filter(hasKey)]),
		lower: listed(keyed.filter((id) => !hasKey(id)))
	};
}

export const AI_FIXED = ['corvane_pro', 'local_llm'] as const;
export const AI_KEYED = ['google', 'openrouter', 'groq', 'cerebras', 'openai', 'xai', 'perplexity', 'mistral'] as const;
