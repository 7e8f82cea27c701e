import { describe, expect, it } from 'vitest';
import { providerGrids } from './models';
import { TTS_KEYED, selectedVoiceOf, ttsFixed, writeVoice, type VoiceConfig } from './tts';

const registry = Object.fromEntries(
	[
		'pocket_tts',
		'corvane_pro',
		'openai_compatible',
		'edge_tts',
		'xvasynth',
		'inworld',
		'elevenlabs',
		'hume',
		'openai'
	].map((id) => [id, {}])
);

describe('TTS provider selector', () => {
	it.each([
		[
			'local engines only while switched on',
			{ pocket_tts: { enable: false }, xvasynth: { enable: false } },
			[],
			['corvane_pro', 'openai_compatible', 'edge_tts'],
			['inworld', 'elevenlabs', 'hume', 'openai']
		],
		[
			'keyed providers move up once their key is set',
			{ pocket_tts: { enable: true }, xvasynth: { enable: true } },
			['hume', 'openai'],
			['pocket_tts', 'corvane_pro', 'openai_compatible', 'edge_tts', 'xvasynth', 'hume', 'openai'],
			['inworld', 'elevenlabs']
		]
	])('%s', (_, settings, keys, upper, lower) => {
		const grids = providerGrids(registry, ttsFixed(settings as never), TTS_KEYED, (id) => keys.includes(id));
		expect(grids).toEqual({ upper, lower });
	});
});

describe('the voice field of each provider', () => {
	const make = (): VoiceConfig => ({
		features: { tts_provider: '', conversation_provider: '', condense_conversation: true },
		openai: { tts_voice: 'nova' },
		inworld: { voice_id: 'iw' },
		corvane_pro: { tts_provider: 'azure', azure: { voice: 'az', output_streaming: true } },
		pocket_tts: {}
	});
	it.each<[string, string | undefined, unknown, unknown, string]>([
		['openai', undefined, 'nova', 'echo', 'openai.tts_voice'],
		['inworld', undefined, 'iw', 'iw2', 'inworld.voice_id'],
		['corvane_pro', 'azure', 'az', 'az2', 'corvane_pro.azure.voice'],
		['corvane_pro', 'inworld', 'iw', 'iw3', 'inworld.voice_id'],
		['pocket_tts', undefined, '', 'alba', 'pocket_tts.voice'],
		['openai_compatible', undefined, undefined, 'v', 'openai_compatible_tts.voice'],
		['elevenlabs', undefined, undefined, { id: 'e', name: 'E' }, 'elevenlabs.voice']
	])('%s (%s) reads %o and writes back to %s', (provider, sub, before, chosen, path) => {
		const config = make();
		if (sub) config.corvane_pro!.tts_provider = sub as 'azure' | 'inworld';
		expect(selectedVoiceOf(config, provider)).toEqual(before);
		writeVoice(config, provider, chosen);
		expect(path.split('.').reduce((at: unknown, key) => (at as Record<string, unknown>)?.[key], config)).toEqual(
			chosen
		);
		expect(selectedVoiceOf(config, provider)).toEqual(chosen);
		expect(config.corvane_pro?.azure?.output_streaming).toBe(true);
	});
});
