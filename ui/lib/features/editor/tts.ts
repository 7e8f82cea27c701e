// The text-to-speech section's choices: which providers the selector offers and where each provider keeps the
// Corvane's voice.
import type { CoreRecord } from '$lib/platform/core/records/configuration';
import type { Settings } from '$lib/platform/core/records/settings';
import type { VoiceSections } from '$lib/features/voices';
import type { EditorChange } from './save';

/** What the section reports; each is answered by a save. */
export type TtsEvent = Extract<
	EditorChange,
	| 'ttsProviderChanged'
	| 'openAiCompatibleBaseUrlChanged'
	| 'openAiCompatibleApiKeyChanged'
	| 'voiceChanged'
	| 'elevenlabsConfigChanged'
	| 'humeConfigChanged'
	| 'inworldConfigChanged'
	| 'xvaSynthConfigChanged'
	| 'openAiCompatibleConfigChanged'
	| 'openAiTtsSettingsChanged'
	| 'pocketTtsConfigChanged'
	| 'corvaneProTtsProviderChanged'
	| 'corvaneProAzureConfigChanged'
	| 'soundChanged'
>;

/** A Corvane, or the defaults every Corvane inherits. */
export type VoiceConfig = VoiceSections;

/** Local engines (only while switched on in the settings), then those that need no key of the user's. */
export function ttsFixed(settings: Pick<Settings, 'pocket_tts' | 'xvasynth'> | null | undefined): string[] {
	return [
		...(settings?.pocket_tts?.enable ? ['pocket_tts'] : []),
		'corvane_pro',
		'openai_compatible',
		'edge_tts',
		...(settings?.xvasynth?.enable ? ['xvasynth'] : [])
	];
}
export const TTS_KEYED = ['inworld', 'elevenlabs', 'hume', 'openai'] as const;

export const section = (config: VoiceConfig, name: string): CoreRecord =>
	((config as CoreRecord)[name] ??= {}) as CoreRecord;

const sub = (config: VoiceConfig) => config.corvane_pro?.tts_provider ?? 'azure';

/** The field that holds the voice of a provider. */
function voiceField(config: VoiceConfig, provider: string): [CoreRecord | undefined, string] {
	const read = (name: string) => (config as CoreRecord)[name] as CoreRecord | undefined;
	switch (provider) {
		case 'openai':
			return [read('openai'), 'tts_voice'];
		case 'openai_compatible':
			return [read('openai_compatible_tts'), 'voice'];
		case 'inworld':
			return [read('inworld'), 'voice_id'];
		case 'corvane_pro':
			return sub(config) === 'azure'
				? [config.corvane_pro?.azure as CoreRecord | undefined, 'voice']
				: [read('inworld'), 'voice_id'];
		case 'elevenlabs':
		case 'hume':
		case 'edge_tts':
		case 'xvasynth':
		case 'pocket_tts':
			return [read(provider), 'voice'];
		default:
			return [undefined, 'voice'];
	}
}

export function selectedVoiceOf(config: VoiceConfig, provider: string): unknown {
	const [holder, field] = voiceField(config, provider);
	const value = holder?.[field];
	if (provider === 'pocket_tts') return value ?? '';
	if (provider === 'openai_compatible') return value || undefined;
	return value;
}

export function writeVoice(config: VoiceConfig, provider: string, voice: unknown): void {
	if (provider === 'corvane_pro' && sub(config) === 'azure') {
		const pro = section(config, 'corvane_pro');
		pro.azure = { ...((pro.azure as CoreRecord) ?? {}), voice };
		return;
	}
	const name =
		provider === 'openai_compatible' ? 'openai_compatible_tts' : provider === 'corvane_pro' ? 'inworld' : provider;
	const [, field] = voiceField(config, provider);
	section(config, name)[field] = voice;
}
