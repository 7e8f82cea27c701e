import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import '$lib/kit/components/testDom';
import type { SoundConfig } from '$lib/platform/core/records/configuration';
import { reactive } from '$lib/kit/utils/reactive.testing.svelte';
import SoundSection from './SoundSection.svelte';
import type { VoiceConfig } from './tts';

afterEach(cleanup);

function mount(sound: Partial<SoundConfig>) {
	const config = reactive({
		features: { tts_provider: 'edge_tts', conversation_provider: 'openai', condense_conversation: true },
		sound: { volume: 1, effects: [], play_beep: false, play_beep_apollo: false, ...sound }
	}) as VoiceConfig;
	const onchange = vi.fn();
	const track = vi.fn();
	render(SoundSection, { props: { config, onchange, track } });
	return { config, onchange, track };
}
const chip = (id: string) => document.querySelector<HTMLButtonElement>(`[data-sound-chip="${id}"]`)!;
const mute = () => document.querySelector<HTMLElement>(':has(> input[name="sound.mute"]) [data-part="control"]')!;

describe('sound card', () => {
	it('keeps one effect per group, beeps apart, and reports the effects in table order', async () => {
		const { config, onchange, track } = mount({ effects: ['INTERIOR_SMALL'], play_beep: true });
		expect(chip('beep_apollo').disabled).toBe(true);
		await fireEvent.click(chip('LOW_QUALITY_RADIO'));
		expect(config.sound!.effects).toEqual(['LOW_QUALITY_RADIO', 'INTERIOR_SMALL']);
		expect(track).toHaveBeenLastCalledWith('Sound Effect Changed', { effect: 'LOW_QUALITY_RADIO, INTERIOR_SMALL' });
		expect(onchange).toHaveBeenLastCalledWith('soundChanged');
		expect(['MEDIUM_QUALITY_RADIO', 'HIGH_END_RADIO', 'INTERIOR_LARGE'].map((id) => chip(id).disabled)).toEqual([
			true,
			true,
			true
		]);
		expect(chip('AI').disabled).toBe(false);
	});

	it('a Corvane saved muted has its preview disabled and comes back at 0.8', async () => {
		const { config } = mount({ volume: 0 });
		expect(document.querySelector<HTMLButtonElement>('[data-sound-section] [data-voice-preview]')!.disabled).toBe(true);
		await fireEvent.click(mute());
		expect(config.sound!.volume).toBe(0.8);
	});
});
