import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import '$lib/kit/components/testDom';
import { CoreService, VoicesService } from '$lib/platform/core';
import type { Settings } from '$lib/platform/core/records/settings';
import { secrets, spokenLanguage } from '$lib/features/settings';
import { reactive } from '$lib/kit/utils/reactive.testing.svelte';
import TtsSection from './TtsSection.svelte';
import type { VoiceConfig } from './tts';

vi.mock('$app/navigation', () => ({ goto: vi.fn() }));

afterEach(() => {
	cleanup();
	vi.restoreAllMocks();
	secrets.set({});
});

const settings = (change: Partial<Settings> = {}) =>
	({
		spoken_language: 'en',
		other_language: null,
		pocket_tts: { enable: true, run_locally: false },
		...change
	}) as Settings;

function mount(provider: string, sections: Partial<VoiceConfig> = {}, given = settings()) {
	const config = reactive({
		features: { tts_provider: provider, conversation_provider: 'openai', condense_conversation: true },
		...sections
	} as VoiceConfig);
	const onchange = vi.fn();
	render(TtsSection, { props: { config, settings: given, onchange } });
	return { config, onchange };
}

describe('TTS section', () => {
	it('shows the local engine status, and nothing when asking for it fails', async () => {
		vi.spyOn(VoicesService, 'getPocketTtsVoices').mockResolvedValue([] as never);
		const status = vi
			.spyOn(CoreService, 'getPocketTtsStatus')
			.mockResolvedValueOnce({ model: 'standard', version: '' } as never)
			.mockRejectedValue(new Error('down'));
		mount('pocket_tts', { pocket_tts: { voice: '' } });
		await waitFor(() => expect(document.body.textContent).toContain('pocket-tts · standard'));
		cleanup();
		mount(
			'pocket_tts',
			{},
			settings({ spoken_language: 'other', other_language: { code: 'pl', english_name: 'Polish' } })
		);
		await waitFor(() => expect(status).toHaveBeenCalledTimes(2));
		expect(document.body.textContent).not.toContain('pocket-tts');
		expect(document.querySelector('[data-pocket-other-language]')!.textContent).toContain(
			'Pocket TTS does not speak Polish.'
		);
	});

	it('hides the style of ElevenLabs for the turbo model and warns for a model without the spoken language', async () => {
		vi.spyOn(VoicesService, 'getElevenlabsVoices').mockResolvedValue([] as never);
		vi.spyOn(CoreService, 'getElevenlabsModels').mockResolvedValue([
			{ model_id: 'eleven_turbo_v2', name: 'Turbo v2', supported_languages: [{ language_id: 'en' }] },
			{ model_id: 'eleven_multilingual_v2', name: 'Multilingual', supported_languages: [{ language_id: 'en' }] }
		] as never);
		spokenLanguage.set('de');
		const voice_settings = { stability: 0.5, similarity_boost: 0.5, style: 0, speed: 1, use_speaker_boost: true };
		mount(
			'elevenlabs',
			{ elevenlabs: { model: 'eleven_turbo_v2', voice_settings } },
			settings({ spoken_language: 'de' })
		);
		await waitFor(() => expect(document.querySelector('[data-language-warning="model"]')).not.toBeNull());
		const sliders = [...document.querySelectorAll('[data-tts-settings] [data-number-box]')];
		expect(sliders).toHaveLength(3);
		cleanup();
		mount('elevenlabs', { elevenlabs: { model: 'eleven_multilingual_v2', voice_settings } });
		expect(document.querySelectorAll('[data-tts-settings] [data-number-box]')).toHaveLength(4);
	});

	it.each([
		['elevenlabs', 'getElevenlabsVoices', { id: 'rachel', name: 'Rachel' }],
		['hume', 'getHumeVoices', { id: 'ito', name: 'Ito', provider: 'HUME_AI' }]
	] as const)('the %s voice list picks a voice and clears it', async (provider, load, picked) => {
		secrets.set({ [provider]: 'key' });
		vi.spyOn(CoreService, 'getElevenlabsModels').mockResolvedValue([] as never);
		vi.spyOn(VoicesService, load).mockResolvedValue([picked, { id: 'other', name: 'Other', provider: 'X' }] as never);
		const { config, onchange } = mount(provider, { [provider]: {} });
		const field = () => document.querySelector<HTMLInputElement>('[data-voice-list-picker] input')!;
		await waitFor(() => expect(field()).not.toBeNull());
		expect(document.querySelector<HTMLElement>('[data-select-clear]')!.hidden).toBe(true);

		await fireEvent.click(field());
		const option = await waitFor(() => {
			const found = document.querySelector<HTMLElement>(`[data-option="${picked.id}"]`);
			expect(found).not.toBeNull();
			return found!;
		});
		await fireEvent.click(option);
		await waitFor(() => expect(config[provider]!.voice).toEqual(picked));
		expect(onchange).toHaveBeenLastCalledWith('voiceChanged');
		await waitFor(() => expect(field().value).toBe(picked.name));

		const clear = document.querySelector<HTMLElement>('[data-select-clear]')!;
		expect(clear.hidden).toBe(false);
		await fireEvent.click(clear);
		await waitFor(() => expect(config[provider]!.voice).toBeNull());
		expect(onchange).toHaveBeenCalledTimes(2);
		await waitFor(() => expect(field().value).toBe(''));
		expect(document.querySelector('[data-value-missing]')).toBeNull();
	});
});
