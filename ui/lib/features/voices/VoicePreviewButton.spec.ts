import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { tick } from 'svelte';
import '$lib/kit/components/testDom';
import { CancellablePromise, CoreService, VoicesService } from '$lib/platform/core';
import { spokenLanguage } from '$lib/features/settings';
import VoicePreviewButton from './VoicePreviewButton.svelte';

// A preview the core holds until told: it ends when `finish` is called, or is cancelled.
function heldPreview() {
	const held = { cancelled: false, finish: () => {} };
	const promise = new CancellablePromise<unknown>((resolve, _reject, onCancel) => {
		held.finish = () => resolve(undefined);
		onCancel(() => (held.cancelled = true));
	});
	return { held, promise };
}

const button = () => document.querySelector<HTMLButtonElement>('[data-voice-preview]')!;

beforeEach(() => spokenLanguage.set('nl'));
afterEach(() => {
	cleanup();
	vi.restoreAllMocks();
});

describe('VoicePreviewButton', () => {
	it('speaks a phrase of the spoken language; Stop cancels the request and stops the core', async () => {
		const { held, promise } = heldPreview();
		const play = vi.spyOn(VoicesService, 'playEdgeTts').mockReturnValue(promise as never);
		const stop = vi.spyOn(CoreService, 'stopPlayback').mockResolvedValue(undefined as never);
		render(VoicePreviewButton, {
			props: { provider: 'edge_tts', config: { voice: 'x' }, random: () => 0.99, label: 'Preview' }
		});
		await fireEvent.click(button());
		await vi.waitFor(() => expect(button().dataset.voicePreview).toBe('playing'));
		expect(play.mock.calls[0][0]).toMatchObject({ text: 'Ik meld me. Aan mijn kant ziet alles er goed uit.' });
		expect(button().textContent).toContain('Stop');
		await fireEvent.click(button());
		expect(held.cancelled).toBe(true);
		expect(stop).toHaveBeenCalledOnce();
		expect(button().dataset.voicePreview).toBe('idle');
	});

	it('goes back to idle when the preview ends or fails, and cancels it when it goes away', async () => {
		const first = heldPreview();
		const failing = new CancellablePromise<unknown>((_resolve, reject) => reject(new Error('no engine')));
		vi.spyOn(VoicesService, 'playPocketTts')
			.mockReturnValueOnce(failing as never)
			.mockReturnValueOnce(first.promise as never);
		render(VoicePreviewButton, { props: {} });
		await fireEvent.click(button());
		await vi.waitFor(() => expect(button().dataset.voicePreview).toBe('idle'));
		await fireEvent.click(button());
		await vi.waitFor(() => expect(button().dataset.voicePreview).toBe('playing'));
		first.held.finish();
		await vi.waitFor(() => expect(button().dataset.voicePreview).toBe('idle'));

		const second = heldPreview();
		vi.spyOn(VoicesService, 'playPocketTts').mockReturnValue(second.promise as never);
		await fireEvent.click(button());
		await vi.waitFor(() => expect(button().dataset.voicePreview).toBe('playing'));
		cleanup();
		expect(second.held.cancelled).toBe(true);
	});

	it('stays disabled at volume 0; the output test speaks with the default local voice', async () => {
		const play = vi.spyOn(VoicesService, 'playPocketTts').mockReturnValue(heldPreview().promise as never);
		const { rerender } = render(VoicePreviewButton, {
			props: { provider: 'openai', soundConfig: { volume: 0, effects: [], play_beep: false, play_beep_apollo: false } }
		});
		expect(button().disabled).toBe(true);
		await rerender({ testOutput: true, provider: 'openai', soundConfig: undefined });
		await tick();
		await fireEvent.click(button());
		await vi.waitFor(() => expect(play).toHaveBeenCalledOnce());
		expect(play.mock.calls[0][0].requestBody).toEqual({
			config: { voice: null, speed: 1, output_streaming: true },
			sound_config: { play_beep: false, play_beep_apollo: false, effects: [], volume: 1 }
		});
	});
});
