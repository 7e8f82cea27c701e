import { describe, expect, it, vi } from 'vitest';
import { NEUTRAL_SOUND, sendPreview, type PreviewInput } from './previewRequest';

const OPS = [
	'playOpenaiTts',
	'playOpenaiCompatibleTts',
	'playElevenlabsTts',
	'playHume',
	'playInworld',
	'playEdgeTts',
	'playXvasynthTts',
	'playPocketTts',
	'playCorvaneProAzure',
	'playCorvaneProInworld'
] as const;

function fakeService() {
	return Object.fromEntries(OPS.map((op) => [op, vi.fn(() => 'sent')])) as unknown as Record<
		(typeof OPS)[number],
		ReturnType<typeof vi.fn>
	>;
}

const sound = { ...NEUTRAL_SOUND, effects: ['AI'], volume: 0.5 };
const base = { secret: 'sk-1', soundConfig: sound, text: 'Hi', asWritten: false };
const body = (config: object) => ({ config, sound_config: sound });

describe('preview requests', () => {
	const openai = { tts_voice: 'nova', tts_speed: 1.5, tts_model: 'tts-1', output_streaming: true };
	const compatible = {
		api_key: 'own',
		base_url: 'http://x/v1',
		voice: 'v',
		model: 'm',
		speed: 2,
		output_streaming: false
	};
	it.each<[string, Partial<PreviewInput>, string, object]>([
		[
			'openai: voice settings in the query, the sound alone as body',
			{ provider: 'openai', config: openai },
			'playOpenaiTts',
			{
				text: 'Hi',
				asWritten: false,
				apiKey: 'sk-1',
				voice: 'nova',
				speed: 1.5,
				model: 'tts-1',
				stream: true,
				requestBody: sound
			}
		],
		[
			'openai_compatible: the section key, not the secret',
			{ provider: 'openai_compatible', config: compatible },
			'playOpenaiCompatibleTts',
			{
				text: 'Hi',
				asWritten: false,
				apiKey: 'own',
				baseUrl: 'http://x/v1',
				voice: 'v',
				model: 'm',
				speed: 2,
				stream: false,
				requestBody: body(compatible)
			}
		],
		[
			'elevenlabs',
			{ provider: 'elevenlabs', config: { a: 1 } },
			'playElevenlabsTts',
			{ text: 'Hi', asWritten: false, apiKey: 'sk-1', requestBody: body({ a: 1 }) }
		],
		[
			'hume',
			{ provider: 'hume', config: { a: 1 } },
			'playHume',
			{ text: 'Hi', asWritten: false, apiKey: 'sk-1', requestBody: body({ a: 1 }) }
		],
		[
			'inworld',
			{ provider: 'inworld', config: { a: 1 } },
			'playInworld',
			{ text: 'Hi', asWritten: false, apiKey: 'sk-1', requestBody: body({ a: 1 }) }
		],
		[
			'edge_tts without a key',
			{ provider: 'edge_tts', config: { voice: 'x' } },
			'playEdgeTts',
			{ text: 'Hi', asWritten: false, requestBody: body({ voice: 'x' }) }
		],
		[
			'xvasynth',
			{ provider: 'xvasynth', config: {} },
			'playXvasynthTts',
			{ text: 'Hi', asWritten: false, requestBody: body({}) }
		],
		[
			'pocket_tts as written',
			{ provider: 'pocket_tts', config: {}, asWritten: true },
			'playPocketTts',
			{ text: 'Hi', asWritten: true, requestBody: body({}) }
		],
		[
			'cloud tier azure',
			{ provider: 'corvane_pro', subprovider: 'azure', config: {} },
			'playCorvaneProAzure',
			{ text: 'Hi', asWritten: false, requestBody: body({}) }
		],
		[
			'cloud tier inworld',
			{ provider: 'corvane_pro', subprovider: 'inworld', config: {} },
			'playCorvaneProInworld',
			{ text: 'Hi', asWritten: false, requestBody: body({}) }
		]
	])('%s', (_, input, op, args) => {
		const service = fakeService();
		expect(sendPreview({ ...base, config: {}, provider: '', ...input }, service as never)).toBe('sent');
		expect(service[op as (typeof OPS)[number]]).toHaveBeenCalledWith(args);
		expect(OPS.filter((name) => service[name].mock.calls.length > 0)).toEqual([op]);
	});

	it('sends nothing for a provider without previews, and says so', () => {
		const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
		const service = fakeService();
		expect(
			sendPreview({ ...base, provider: 'corvane_pro', subprovider: 'other', config: {} }, service as never)
		).toBeNull();
		expect(warn).toHaveBeenCalledWith('Unable to play sample for TTS provider: corvane_pro');
		expect(OPS.some((name) => service[name].mock.calls.length > 0)).toBe(false);
		warn.mockRestore();
	});
});
