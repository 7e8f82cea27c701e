import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, within } from '@testing-library/svelte';
import '$lib/kit/components/testDom';
import { modalStore } from '$lib/kit/overlays';
import { CancellablePromise, CoreService, VoicesService } from '$lib/platform/core';
import { spokenLanguage } from '$lib/features/settings';
import { voiceMarks } from './state';
import VoiceDialog from './VoiceDialog.svelte';
import { DEFAULT_FILTERS, type Voice } from './voiceList';

const VOICES: Voice[] = [
	{ id: 'guy', name: 'Guy', gender: 'Male', locale: 'en-US', description: 'Calm' },
	{ id: 'katja', name: 'Katja', gender: 'Female', locale: 'de-DE' },
	{
		id: 'ava',
		name: 'Ava',
		gender: 'Female',
		locale: 'en-US',
		languages: ['en-US', 'de-DE', 'fr-FR', 'es-ES', 'it-IT', 'pt-BR'],
		description: 'Many'
	}
];

const cards = (list = 'shown') =>
	[...document.querySelectorAll<HTMLElement>(`[data-voice-list="${list}"] [data-voice-card]`)].map(
		(card) => card.dataset.voiceCard
	);
const card = (id: string) => document.querySelector<HTMLElement>(`[data-voice-card="${id}"]`)!;

async function open(props: Partial<Record<string, unknown>> = {}) {
	const response = vi.fn();
	modalStore.trigger({ type: 'component', response });
	render(VoiceDialog, {
		props: {
			voices: VOICES,
			spokenLanguage: 'en',
			provider: 'edge_tts',
			previewConfig: (id: string) => ({ voice: id }),
			filters: DEFAULT_FILTERS,
			...props
		}
	});
	// The cards come a frame after the dialog.
	await vi.waitFor(() => expect(document.querySelector('[data-voice-card]')).not.toBeNull());
	return response;
}

beforeEach(() => {
	voiceMarks.set({});
	spokenLanguage.set('en');
	modalStore.clear();
});
afterEach(() => {
	cleanup();
	vi.restoreAllMocks();
});

// A preview the core holds until it is cancelled.
function heldPreview() {
	const held = { cancelled: false };
	const promise = new CancellablePromise<unknown>((_resolve, _reject, onCancel) => {
		onCancel(() => (held.cancelled = true));
	});
	return { held, promise };
}
const previewState = (id: string) => card(id).querySelector<HTMLElement>('[data-voice-preview]')!.dataset.voicePreview;

describe('voice dialog', () => {
	it('shows cards with language badges, filters by gender and language, and answers a chosen id', async () => {
		const onfilters = vi.fn();
		const response = await open({ onfilters });
		expect(cards()).toEqual(['guy', 'katja', 'ava']);
		expect(within(card('katja')).getByText('German (DE)')).toBeTruthy();
		const more = card('ava').querySelector<HTMLElement>('[data-more-languages]')!;
		expect(more.textContent).toContain('+2');
		expect(more.title).toBe('Italian (IT), Portuguese (BR)');
		expect(document.querySelector('[data-voice-filters]')!.textContent).not.toContain('Neutral');

		await fireEvent.click(within(document.querySelector('[data-voice-filters]')!).getByText('Female'));
		expect(cards()).toEqual(['katja', 'ava']);
		expect(onfilters).toHaveBeenLastCalledWith({ language: '', gender: 'Female', kind: 'all' });

		await fireEvent.click(card('ava').querySelector('[data-voice-choose]')!);
		expect(response).toHaveBeenCalledWith('ava');
		expect(get(modalStore)).toEqual([]);
	});

	it('keeps marks per provider and language; a hidden voice sits under its toggle until starred', async () => {
		voiceMarks.set({ 'edge_tts:en': { favorites: ['ava'], hidden: ['guy'] } });
		await open();
		expect(cards()).toEqual(['ava', 'katja']);
		const toggle = document.querySelector<HTMLButtonElement>('[data-voice-hidden-toggle]')!;
		expect(toggle.textContent).toContain('Hidden (1)');
		await fireEvent.click(toggle);
		expect(cards('hidden')).toEqual(['guy']);
		// The star keeps the focus while its card moves up from the hidden ones.
		const star = card('guy').querySelector<HTMLButtonElement>('[data-voice-favorite]')!;
		star.focus();
		await fireEvent.click(star);
		expect(get(voiceMarks)['edge_tts:en']).toEqual({ favorites: ['ava', 'guy'], hidden: [] });
		expect(cards()).toEqual(['guy', 'ava', 'katja']);
		expect(document.activeElement).toBe(star);
		await fireEvent.click(card('ava').querySelector('[data-voice-hide]')!);
		expect(get(voiceMarks)['edge_tts:en']).toEqual({ favorites: ['guy'], hidden: ['ava'] });
	});

	it('in native mode shows where a voice was recorded, and a missing clone cannot be chosen', async () => {
		const response = await open({
			mode: 'native',
			provider: 'pocket_tts',
			voices: [
				{ id: 'alba', name: 'Alba', languages: ['en'] },
				{ id: 'marius', name: 'Marius', languages: ['fr'], clone_state: 'outdated' },
				{ id: 'mine', name: 'Mine', clone_state: 'missing' }
			]
		});
		expect(within(card('marius')).getByText('Outdated')).toBeTruthy();
		expect(card('marius').querySelector('[data-recorded-in="fr"]')).toBeTruthy();
		expect(within(card('mine')).getByText('Unavailable')).toBeTruthy();
		expect(within(card('mine')).getByText('Your own voice')).toBeTruthy();
		await fireEvent.click(card('mine').querySelector('[data-voice-choose]')!);
		expect(response).not.toHaveBeenCalled();
		await fireEvent.click(document.querySelector('[data-voice-native-only]')!);
		expect(cards()).toEqual(['alba', 'mine']);
		await fireEvent.input(document.querySelector('[data-voice-search]')!, { target: { value: 'nobody' } });
		expect(document.querySelector('[data-voice-no-matches]')).toBeTruthy();
	});

	it('previews each card with its own voice; Stop, a card that leaves the list and closing cancel it', async () => {
		const previews = [heldPreview(), heldPreview(), heldPreview()];
		const play = vi.spyOn(VoicesService, 'playEdgeTts');
		for (const { promise } of previews) play.mockReturnValueOnce(promise as never);
		const stop = vi.spyOn(CoreService, 'stopPlayback').mockResolvedValue(undefined as never);
		await open();

		await fireEvent.click(card('katja').querySelector('[data-voice-preview]')!);
		expect(play.mock.calls[0][0]).toMatchObject({ requestBody: { config: { voice: 'katja' } } });
		expect([previewState('katja'), previewState('guy')]).toEqual(['playing', 'idle']);
		await fireEvent.click(card('katja').querySelector('[data-voice-preview]')!);
		expect(previews[0].held.cancelled).toBe(true);
		expect(stop).toHaveBeenCalledOnce();
		expect(previewState('katja')).toBe('idle');

		await fireEvent.click(card('katja').querySelector('[data-voice-preview]')!);
		await fireEvent.click(card('guy').querySelector('[data-voice-preview]')!);
		await fireEvent.input(document.querySelector('[data-voice-search]')!, { target: { value: 'calm' } });
		expect(cards()).toEqual(['guy']);
		expect([previews[1].held.cancelled, previews[2].held.cancelled]).toEqual([true, false]);
		cleanup();
		expect(previews[2].held.cancelled).toBe(true);
		expect(stop).toHaveBeenCalledOnce();
	});
});
