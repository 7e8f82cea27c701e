import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { tick } from 'svelte';
import { get } from 'svelte/store';
import '$lib/kit/components/testDom';

const calls: string[] = vi.hoisted(() => []);
vi.mock('$app/state', () => import('./page.testing.svelte'));
vi.mock('$app/navigation', () => ({ goto: vi.fn() }));
vi.mock('$lib/platform/core', () => ({
	CoreService: {
		stopPlayback: vi.fn(async () => void calls.push('stopPlayback')),
		startVoiceRecognition: vi.fn(async ({ mute }: { mute: boolean }) => void calls.push(`mute ${mute}`)),
		openLogsDirectory: vi.fn()
	},
	CoreApiConfig: { VERSION: '0' }
}));

import { m } from '$lib/kit/i18n';
import { drawerStore, tourStore } from '$lib/kit/overlays';
import { accountName } from '$lib/features/session';
import { clientFeatures } from '$lib/features/media';
import { audio } from '$lib/features/workspace';
import { cancelTtsBindings, voiceActivation } from '$lib/features/settings';
import { goTo } from './page.testing.svelte';
import AppHeader from './AppHeader.svelte';

const quiet = { isPlaying: false, isRecording: false, playingCorvane: '', recordingCorvane: '', isMuted: false };

beforeEach(() => {
	goTo('/configs/General');
});
afterEach(() => {
	cleanup();
	calls.length = 0;
	audio.set({ ...quiet, isMuted: true });
	voiceActivation.set({ enabled: false, muteBindings: [], listenWhileSpeaking: false });
	cancelTtsBindings.set([]);
	clientFeatures.set({ showVideos: false, showTourGuide: false });
	accountName.set('');
	drawerStore.close();
	tourStore.set({ isActive: false, currentItem: null, items: [] });
});

const stepIds = () => get(tourStore).items.map((step) => step.id);

describe('AppHeader trail', () => {
	it('shows the live voice state only while there is one', async () => {
		render(AppHeader);
		expect(document.querySelector('[data-recording]')).toBeNull();
		expect(document.querySelector('[data-stop-playback]')).toBeNull();
		expect(screen.queryByRole('radiogroup')).toBeNull();
		audio.set({ ...quiet, isRecording: true, recordingCorvane: 'ATC', isPlaying: true, playingCorvane: 'Computer' });
		voiceActivation.set({ enabled: true, muteBindings: [], listenWhileSpeaking: false });
		await tick();
		expect((document.querySelector('[data-recording]') as HTMLElement).title).toBe(
			m.recording_corvane({ name: 'ATC' })
		);
		const stop = document.querySelector('[data-stop-playback]') as HTMLElement;
		expect(stop.title).toBe(m.stop_playback_corvane({ name: 'Computer' }));
		await fireEvent.click(stop);
		expect(calls).toEqual(['stopPlayback']);
		expect(document.querySelector('input[name="va-mute"]')).toBeTruthy();
	});

	it('shows the shut-up key beside the stop button', async () => {
		cancelTtsBindings.set([{ device: 'keyboard', keys: [{ name: 'F8' }] } as never]);
		audio.set({ ...quiet, isPlaying: true });
		render(AppHeader);
		await tick();
		expect(document.querySelector('[data-stop-playback]')?.parentElement?.textContent).toContain('F8');
	});

	it.each([
		// [listenWhileSpeaking, isPlaying, isMuted, paused icon]
		[false, true, false, true],
		[true, true, false, false],
		[false, false, false, false],
		[false, true, true, false]
	])('listenWhileSpeaking %s, playing %s, muted %s: pause icon %s', async (listen, playing, muted, paused) => {
		voiceActivation.set({ enabled: true, muteBindings: [], listenWhileSpeaking: listen });
		audio.set({ ...quiet, isPlaying: playing, isMuted: muted });
		render(AppHeader);
		await tick();
		expect(document.querySelector('[data-paused]') !== null).toBe(paused);
		const listening = document.querySelector('input[value="listening"]')!.closest('label')!;
		expect(listening.title).toBe(paused ? m.mute_toggle_paused_hint() : '');
	});

	it('mutes through the switch', async () => {
		voiceActivation.set({ enabled: true, muteBindings: [], listenWhileSpeaking: false });
		audio.set({ ...quiet, isMuted: false });
		render(AppHeader);
		await tick();
		await fireEvent.click(document.querySelector('input[value="muted"]')!.closest('label')!);
		await vi.waitFor(() => expect(calls).toEqual(['mute true']));
		expect(get(audio).isMuted).toBe(true);
	});

	it('offers Help only with the tour guide, and Help starts the tour', async () => {
		render(AppHeader);
		expect(screen.queryByTitle(m.maroon_fresh_canary_vent())).toBeNull();
		clientFeatures.set({ showVideos: false, showTourGuide: true });
		await tick();
		await fireEvent.click(screen.getByTitle(m.maroon_fresh_canary_vent()));
		expect(get(tourStore).isActive).toBe(true);
		expect(get(tourStore).currentItem?.id).toBe('global_settings');
	});

	it('opens the audio library drawer and highlights the page it leads to', async () => {
		goTo('/settings?tab=stt');
		render(AppHeader);
		await fireEvent.click(screen.getByTitle(m.audio_library()));
		expect(get(drawerStore)).toMatchObject({ open: true, id: 'audio-library' });
		expect(screen.getByTitle(m.settings()).className).toContain('preset-tonal-primary');
		expect(screen.getByTitle(m.feedback()).className).not.toContain('preset-tonal-primary');
	});
});

describe('AppHeader tour steps', () => {
	it('marks the settings button, and the account menu once a name is known', async () => {
		render(AppHeader);
		await tick();
		expect(stepIds()).toEqual(['global_settings']);
		accountName.set('pilot');
		await tick();
		expect(stepIds()).toEqual(['global_settings', 'global_profile']);
	});

	it('keeps both out for a load on an editor path, even after leaving the editor', async () => {
		goTo('/configs/General/edit/Clippy');
		accountName.set('pilot');
		render(AppHeader);
		await tick();
		expect(stepIds()).toEqual([]);
		goTo('/configs/General');
		await tick();
		expect(stepIds()).toEqual([]);
	});

	it('marks the profile outside the editor when the name comes later', async () => {
		goTo('/configs/General/edit/Clippy');
		render(AppHeader);
		await tick();
		goTo('/configs/General');
		accountName.set('pilot');
		await tick();
		expect(stepIds()).toEqual(['global_profile']);
	});
});
