// What the focused Corvane's status bar names: its providers and the conversation model.
import { m } from '$lib/kit/i18n';
import type { CorvaneConfig } from '$lib/platform/core/records/configuration';
import { modelFieldOf, providerOf, storedModel } from './corvaneChanges';

/** A message of the catalogue, or the fallback when it has none of that key. */
export function catalogueText(key: string, fallback: string): string {
	const text = (m as unknown as Record<string, unknown>)[key];
	return typeof text === 'function' ? String((text as () => string)()) : fallback;
}

export function ttsTooltip(config: CorvaneConfig): string {
	const id = config.features?.tts_provider ?? '';
	const main = catalogueText(`config_tts_provider_${id}`, id);
	if (id !== 'corvane_pro') return main;
	const sub = config.corvane_pro?.tts_provider ?? '';
	return `${main} (${catalogueText(`config_corvane_pro_tts_provider_${sub}`, sub)})`;
}

/** The model as the bar shows it; `defaultName` is the cloud tier's default for an empty deployment. */
export function modelLabel(config: CorvaneConfig, defaultName: string | null): string {
	const provider = providerOf(config);
	if (!modelFieldOf(provider)) return provider;
	const model = storedModel(config);
	if (provider === 'local_llm') return model || 'local';
	if (provider === 'corvane_pro') return model || defaultName || '';
	return model;
}
