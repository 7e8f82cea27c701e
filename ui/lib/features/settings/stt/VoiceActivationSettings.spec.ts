import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { get } from 'svelte/store';
import '$lib/kit/components/testDom';
import type { Settings } from '$lib/platform/core/records/settings';
import { voiceActivation } from '../state';
import VoiceActivationSettings from './VoiceActivationSettings.svelte';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
	cleanup();
	vi.useRealTimers();
});

const box = () => document.querySelector('[data-number-box]') as HTMLInputElement;
const type = (input: HTMLInputElement, value: string) => {
	input.value = value;
	return fireEvent.change(input);
};

describe('VoiceActivationSettings', () => {
	it('saves a burst of sensitivity changes once, and a pending one when the tab closes', async () => {
		const va = { enabled: true, listen_while_speaking: true } as Settings['voice_activation'];
		const onsave = vi.fn();
		const view = render(VoiceActivationSettings, { props: { settings: va, onsave } });
		for (const value of ['0.6', '0.7', '0.8']) {
			await type(box(), value);
			vi.advanceTimersByTime(300);
		}
		expect(onsave).not.toHaveBeenCalled();
		vi.advanceTimersByTime(100);
		expect(onsave).toHaveBeenCalledTimes(1);
		expect(va).toMatchObject({ sensitivity: 0.8, listen_while_speaking: true });

		await type(box(), '5');
		view.unmount();
		expect(onsave).toHaveBeenCalledTimes(2);
		expect(va.sensitivity).toBe(1);
		expect(get(voiceActivation).listenWhileSpeaking).toBe(true);
	});

	it('a number field stores the clamped value, an emptied one null, with the defaults shown beside it', async () => {
		const va = { enabled: false } as Settings['voice_activation'];
		const onsave = vi.fn();
		render(VoiceActivationSettings, { props: { settings: va, onsave } });
		expect(document.querySelector('input[name="va-end-pause"]')).toBeNull();
		const field = document.querySelector('input[name="va-max-utterance"]') as HTMLInputElement;
		await type(field, '1000');
		expect(va).toMatchObject({ max_utterance_s: 300, sensitivity: 0.5, listen_while_speaking: false });
		await type(field, '');
		expect(va.max_utterance_s).toBeNull();
		expect(onsave).toHaveBeenCalledTimes(2);
	});
});
