// What the slash commands change of the focused Corvane (volume, providers, model), its models and their vision.
import { get } from 'svelte/store';
import { toastStore } from '$lib/kit/overlays';
import { CoreService } from '$lib/platform/core';
import type { ConfigDir, CorvaneConfig } from '$lib/platform/core/records/configuration';
import {
	corvaneProDefaultLabel,
	corvanesConfigsStore,
	currentConfigDir,
	defaultCorvaneProModel,
	lookupModelMetadata,
	perplexityModels,
	saveCorvaneConfig
} from '$lib/features/workspace';
import type { SlashOption } from './slashCommands';

const CHANGE_TOAST_MS = 2000;

/** Providers whose model is the `conversation_model` of their own section. */
const MODEL_SECTIONS = [
	'openai',
	'google',
	'groq',
	'cerebras',
	'xai',
	'openrouter',
	'mistral',
	'perplexity',
	'local_llm'
] as const;

type Section = Record<string, unknown> | undefined;
const sectionOf = (config: CorvaneConfig, provider: string) => (config as Record<string, unknown>)[provider] as Section;

export const providerOf = (config: CorvaneConfig): string => config.features?.conversation_provider ?? '';

/** Where the provider keeps the chosen model, or null for a provider without one. */
export function modelFieldOf(provider: string): string | null {
	if ((MODEL_SECTIONS as readonly string[]).includes(provider)) return 'conversation_model';
	if (provider === 'corvane_pro') return 'conversation_deployment';
	return null;
}

/** The model as stored: empty when unset. */
export function storedModel(config: CorvaneConfig): string {
	const provider = providerOf(config);
	const field = modelFieldOf(provider);
	const value = field ? sectionOf(config, provider)?.[field] : undefined;
	return typeof value === 'string' ? value : '';
}

/** The model the answer comes from: the cloud tier's default stands in for an empty deployment. */
export async function effectiveModel(config: CorvaneConfig): Promise<string | null> {
	const provider = providerOf(config);
	if (!modelFieldOf(provider)) return null;
	const model = storedModel(config);
	if (provider === 'corvane_pro' && !model) return (await defaultCorvaneProModel())?.id ?? null;
	return model || null;
}

/** False only when the core's metadata says the model takes no images; a failed lookup lets them through. */
export async function takesImages(config: CorvaneConfig): Promise<boolean> {
	try {
		const model = await effectiveModel(config);
		if (!model) return true;
		return (await lookupModelMetadata(model)).supports_vision !== false;
	} catch {
		return true;
	}
}

const ids = (list: { id: string }[]) => list.map((entry) => ({ label: entry.id, value: entry.id }));

/** The models a /model choice offers for a provider; none for a provider without a list. */
export async function loadModels(provider: string): Promise<SlashOption[]> {
	switch (provider) {
		case 'openai':
			return ids((await CoreService.getOpenaiModels()).filter((model) => model.id.includes('gpt')));
		case 'google':
			return (await CoreService.getGoogleModels())
				.filter((model) => model.displayName && model.name)
				.map((model) => ({ label: model.displayName!, value: model.name!.replace('models/', '') }));
		case 'groq':
			return ids((await CoreService.getGroqModels()).filter((model) => model.active && !model.id.includes('whisper')));
		case 'cerebras':
			return ids(await CoreService.getCerebrasModels());
		case 'xai':
			return ids(await CoreService.getXaiModels());
		case 'openrouter':
			return (await CoreService.getOpenrouterModels()).map((model) => ({ label: model.name, value: model.id }));
		case 'corvane_pro': {
			const kept = (await CoreService.getCorvaneProModels()).filter((model) => model.available !== false);
			const chosen = kept.find((model) => model.is_default) ?? kept[0];
			if (!chosen) return [];
			return [
				{ label: corvaneProDefaultLabel(chosen.name), value: '' },
				...kept.filter((model) => model !== chosen).map((model) => ({ label: model.name, value: model.id }))
			];
		}
		case 'mistral':
			return (await CoreService.getMistralModels()).map((model) => ({
				label: model.name || model.id,
				value: model.id
			}));
		case 'perplexity':
			return perplexityModels.map((id) => ({ label: id, value: id }));
		default:
			return [];
	}
}

export async function loadModelsReported(provider: string): Promise<SlashOption[]> {
	try {
		return await loadModels(provider);
	} catch (error) {
		console.error('Failed to load models for provider:', provider, error);
		return [];
	}
}

export const withVolume = (config: CorvaneConfig, volume: number): CorvaneConfig => ({
	...config,
	sound: { ...config.sound, volume } as CorvaneConfig['sound']
});

export const withFeature = (config: CorvaneConfig, field: string, value: string): CorvaneConfig => ({
	...config,
	features: { ...config.features, [field]: value } as CorvaneConfig['features']
});

/** The copy with the model set, or null for a provider that keeps no model. */
export function withModel(config: CorvaneConfig, model: string): CorvaneConfig | null {
	const provider = providerOf(config);
	const field = modelFieldOf(provider);
	if (!field) return null;
	const copy = structuredClone(config) as Record<string, unknown>;
	copy[provider] = { ...((copy[provider] as Section) ?? {}), [field]: model };
	return copy as CorvaneConfig;
}

export interface Change {
	/** The changed copy of the Corvane's configuration as it is when the save's turn comes; null saves nothing. */
	apply(config: CorvaneConfig): CorvaneConfig | null;
	toast(config: CorvaneConfig): string;
	failure: string;
}

/**
 * Saves one change of a Corvane silently, behind its other saves; the copy is made from the map when its turn
 * comes, so two quick changes both hold. Success puts it into the map; a failure goes to the console only.
 */
export async function saveChange(name: string, change: Change): Promise<boolean> {
	const dir: ConfigDir | null = get(currentConfigDir);
	const start = get(corvanesConfigsStore)?.[name];
	if (!dir || !start || !change.apply(start)) return false;
	let saved: CorvaneConfig | null = null;
	try {
		await saveCorvaneConfig({
			configDir: dir,
			corvaneFile: { file: `${name}.yaml`, name, is_deleted: false, avatar: '' },
			silent: true,
			config: () => {
				saved = change.apply(get(corvanesConfigsStore)?.[name] ?? start) ?? start;
				return saved;
			}
		});
	} catch (error) {
		console.error(change.failure, error);
		return false;
	}
	const copy = saved as CorvaneConfig | null;
	if (!copy) return false;
	corvanesConfigsStore.update((map) => (map ? { ...map, [name]: copy } : map));
	toastStore.trigger({ message: change.toast(copy), timeout: CHANGE_TOAST_MS });
	return true;
}

export const volumeChange = (volume: number): Change => ({
	apply: (config) => withVolume(config, volume),
	toast: () => `Volume set to ${Math.round(volume * 100)}%`,
	failure: 'Failed to save volume:'
});

export const featureChange = (field: 'conversation_provider' | 'tts_provider', value: string): Change => ({
	apply: (config) => withFeature(config, field, value),
	toast: () => `${field.replaceAll('_', ' ')} changed to ${value}`,
	failure: 'Failed to save provider:'
});

export const modelChange = (model: string): Change => ({
	apply: (config) => withModel(config, model),
	toast: () => `Model changed to ${model}`,
	failure: 'Failed to save model:'
});
