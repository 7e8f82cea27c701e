// Which core operation speaks a preview for each provider, and with what. The core plays the audio itself.
import { VoicesService, type CancellablePromise } from '$lib/platform/core';
import type { CoreRecord, SoundConfig } from '$lib/platform/core/records/configuration';

export const NEUTRAL_SOUND: SoundConfig = { play_beep: false, play_beep_apollo: false, effects: [], volume: 1 };

/** The core's default local voice, for testing an output device. */
export const OUTPUT_TEST_CONFIG = { voice: null, speed: 1, output_streaming: true };

export interface PreviewInput {
	provider: string;
	subprovider?: string;
	config: CoreRecord;
	secret: string;
	soundConfig: SoundConfig;
	text: string;
	asWritten: boolean;
}

type Service = Pick<
	typeof VoicesService,
	| 'playOpenaiTts'
	| 'playOpenaiCompatibleTts'
	| 'playElevenlabsTts'
	| 'playHume'
	| 'playInworld'
	| 'playEdgeTts'
	| 'playXvasynthTts'
	| 'playPocketTts'
	| 'playCorvaneProAzure'
	| 'playCorvaneProInworld'
>;

const str = (value: unknown) => (value === undefined || value === null ? undefined : String(value));
const num = (value: unknown) => (typeof value === 'number' ? value : undefined);
const bool = (value: unknown) => (typeof value === 'boolean' ? value : undefined);

/** The request of a preview, or null for a provider that has none. */
export function sendPreview(input: PreviewInput, service: Service = VoicesService): CancellablePromise<unknown> | null {
	const { config, secret, soundConfig, text, asWritten } = input;
	const body = { config, sound_config: soundConfig };
	const keyed = { text, asWritten, apiKey: secret, requestBody: body };
	const plain = { text, asWritten, requestBody: body };
	switch (input.provider) {
		case 'openai':
			return service.playOpenaiTts({
				text,
				asWritten,
				apiKey: secret,
				voice: str(config.tts_voice),
				speed: num(config.tts_speed),
				model: str(config.tts_model),
				stream: bool(config.output_streaming),
				requestBody: soundConfig
			});
		case 'openai_compatible':
			return service.playOpenaiCompatibleTts({
				text,
				asWritten,
				apiKey: str(config.api_key),
				baseUrl: str(config.base_url),
				voice: str(config.voice),
				model: str(config.model),
				speed: num(config.speed),
				stream: bool(config.output_streaming),
				requestBody: body
			});
		case 'elevenlabs':
			return service.playElevenlabsTts(keyed);
		case 'hume':
			return service.playHume(keyed);
		case 'inworld':
			return service.playInworld(keyed);
		case 'edge_tts':
			return service.playEdgeTts(plain);
		case 'xvasynth':
			return service.playXvasynthTts(plain);
		case 'pocket_tts':
			return service.playPocketTts(plain);
		case 'corvane_pro':
			if (input.subprovider === 'azure') return service.playCorvaneProAzure(plain);
			if (input.subprovider === 'inworld') return service.playCorvaneProInworld(plain);
			break;
	}
	console.warn(`Unable to play sample for TTS provider: ${input.provider}`);
	return null;
}
