// What the core knows about models (context length, vision, tool calls, prices), loaded once per page, and the
// cloud tier's default model.
import { m } from '$lib/kit/i18n';
import { CoreService } from '$lib/platform/core';
import type { CorvaneProModel, ModelMetadata, ModelMetadataMap } from '$lib/platform/core/records/conversation';

export interface ModelMetadataSource {
	getModelMetadataAll(): PromiseLike<ModelMetadataMap>;
	getCorvaneProModels(): PromiseLike<CorvaneProModel[]>;
}

export interface DefaultModel {
	id: string;
	name: string;
}

/** Vendor prefixes under which the core often files a model id. */
export const MODEL_ID_PREFIXES = [
	'openai/',
	'google/',
	'anthropic/',
	'meta-llama/',
	'mistral/',
	'vertex_ai/',
	'bedrock/'
] as const;

const isRecord = (value: unknown): value is ModelMetadata =>
	typeof value === 'object' && value !== null && !Array.isArray(value);

/** The metadata of one id in a loaded cache: the exact key, a vendor prefix, then the first key either way inside. */
export function findModelMetadata(cache: ReadonlyMap<string, ModelMetadata>, id: string): ModelMetadata {
	if (!id) return {};
	const exact = cache.get(id);
	if (exact) return exact;
	for (const prefix of MODEL_ID_PREFIXES) {
		const prefixed = cache.get(prefix + id);
		if (prefixed) return prefixed;
	}
	for (const [key, value] of cache) if (key.includes(id) || id.includes(key)) return value;
	return {};
}

export function createModelMetadata(source: ModelMetadataSource) {
	let cache: Map<string, ModelMetadata> | null = null;
	let loading: Promise<Map<string, ModelMetadata>> | null = null;
	let defaultModel: Promise<DefaultModel | null> | null = null;

	function load(): Promise<Map<string, ModelMetadata>> {
		if (cache) return Promise.resolve(cache);
		loading ??= (async () => {
			const kept = new Map<string, ModelMetadata>();
			try {
				const all = await source.getModelMetadataAll();
				for (const [key, value] of Object.entries(all ?? {})) if (isRecord(value)) kept.set(key, value);
			} catch (error) {
				// Asked once per page: a failure leaves the cache empty for good.
				console.error('Failed to fetch model metadata:', error);
			}
			cache = kept;
			return kept;
		})();
		return loading;
	}

	async function lookupModelMetadata(id: string): Promise<ModelMetadata> {
		if (!id) return {};
		return findModelMetadata(await load(), id);
	}

	async function lookupModelMetadataMany(ids: readonly string[]): Promise<Record<string, ModelMetadata>> {
		const loaded = await load();
		const found: Record<string, ModelMetadata> = {};
		for (const id of ids) {
			const meta = findModelMetadata(loaded, id);
			if (Object.keys(meta).length > 0) found[id] = meta;
		}
		return found;
	}

	/** The cloud tier's default model; remembered once answered, asked again after a failure. */
	function defaultCorvaneProModel(): Promise<DefaultModel | null> {
		defaultModel ??= (async () => {
			try {
				const offered = (await source.getCorvaneProModels()).filter((model) => model.available !== false);
				const chosen = offered.find((model) => model.is_default) ?? offered[0];
				return chosen ? { id: chosen.id, name: chosen.name } : null;
			} catch {
				defaultModel = null;
				return null;
			}
		})();
		return defaultModel;
	}

	return { lookupModelMetadata, lookupModelMetadataMany, defaultCorvaneProModel };
}

const pageCache = createModelMetadata({
	getModelMetadataAll: () => CoreService.getModelMetadataAll(),
	getCorvaneProModels: () => CoreService.getCorvaneProModels()
});

export const { lookupModelMetadata, lookupModelMetadataMany, defaultCorvaneProModel } = pageCache;

/** The label of the cloud tier's "use the default" choice. */
export function corvaneProDefaultLabel(model: string): string {
	return m.config_corvane_pro_model_default({ model });
}
