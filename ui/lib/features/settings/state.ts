import { derived, get, writable } from 'svelte/store';
import type { InputBinding } from '$lib/platform/core/records/configuration';
import type { SecretsMap } from '$lib/platform/core/records/settings';
import { STORAGE_KEYS, persistedStore } from '$lib/kit/utils/storage';

export interface VoiceActivationState {
	enabled: boolean;
	muteBindings: InputBinding[];
	listenWhileSpeaking: boolean;
}

export const language = persistedStore<string>(STORAGE_KEYS.local.language, 'en');
export const disableUserAnalytics = persistedStore<boolean>(STORAGE_KEYS.local.disableUserAnalytics, false);

export const voiceActivation = writable<VoiceActivationState>({
	enabled: false,
	muteBindings: [],
	listenWhileSpeaking: false
});
export const cancelTtsBindings = writable<InputBinding[]>([]);
export const globalPttBindings = writable<InputBinding[]>([]);
export const secrets = writable<SecretsMap>({});
export const lastCorvaneConfigPath = writable<string | null>(null);
export const spokenLanguage = writable<string>('');
export const otherLanguageCode = writable<string>('');
export const effectiveSpokenLanguage = derived([spokenLanguage, otherLanguageCode], ([spoken, other]) =>
	spoken === 'other' ? other : spoken
);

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
