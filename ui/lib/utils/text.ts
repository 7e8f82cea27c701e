import { get } from 'svelte/store';
import { secrets } from '$lib/stores';

export type LocalizedTexts = { en: string; de?: string; fr?: string; es?: string };

/** The text of the locale when it is one of the four and not empty, else the English one. */
export function localizedText(texts: LocalizedTexts, locale: string): string {
	const own = ['en', 'de', 'fr', 'es'].includes(locale) ? texts[locale as keyof LocalizedTexts] : undefined;
	return own || texts.en;
}

const TTS_SECRETS: Record<string, string> = {
	openai: 'openai',
	elevenlabs: 'elevenlabs',
	hume: 'hume',
	inworld: 'inworld'
};

/** The API key that a Corvane's text-to-speech provider needs, or the empty text. */
export function ttsProviderSecret(config: { features?: { tts_provider?: string } } | null | undefined): string {
	const name = TTS_SECRETS[config?.features?.tts_provider ?? ''];
	return name ? (get(secrets)[name] ?? '') : '';
}
