import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render } from '@testing-library/svelte';
import '$lib/kit/components/testDom';
import { modalStore } from '$lib/kit/overlays';
import { otherLanguageCode, spokenLanguage } from '$lib/features/settings';
import { ttsLanguageFilter, ttsLanguageFilterByScope, ttsLanguageFilterScope, voiceMarks } from './state';
import VoicePicker from './VoicePicker.svelte';
import type { Voice } from './voiceList';

const VOICES: Voice[] = [
	{ id: 'guy', name: 'Guy', gender: 'Male', locale: 'en-US' },
	{ id: 'jenny', name: 'Jenny', gender: 'Female', locale: 'en-US' },
	{ id: 'katja', name: 'Katja', gender: 'Female', locale: 'de-DE' },
	{ id: '', name: 'No id' } as Voice
];

function mount(props: Record<string, unknown> & { load: () => Promise<Voice[] | null | undefined> }) {
	const onchange = vi.fn();
	const result = render(VoicePicker, {
		props: { provider: 'edge_tts', spokenLanguage: 'de', previewConfig: () => ({}), onchange, ...props }
	});
	return { ...result, onchange };
}
type DialogProps = { filters: unknown; onfilters: (filters: unknown) => void };
const dialog = () => (get(modalStore)[0].component as unknown as { props: DialogProps }).props;

beforeEach(() => {
	modalStore.clear();
	voiceMarks.set({});
	ttsLanguageFilterByScope.set({});
	ttsLanguageFilterScope.set('General:Clippy');
	spokenLanguage.set('de');
	otherLanguageCode.set('');
});
afterEach(() => {
	cleanup();
	vi.useRealTimers();
});

describe('VoicePicker', () => {
	it('asks again 3000 ms after a load that gave nothing, and stops when it goes away', async () => {
		vi.useFakeTimers();
		const load = vi.fn().mockResolvedValue(null);
		mount({ load });
		await vi.advanceTimersByTimeAsync(2999);
		expect(load).toHaveBeenCalledTimes(1);
		await vi.advanceTimersByTimeAsync(1);
		expect(load).toHaveBeenCalledTimes(2);
		load.mockResolvedValue(VOICES);
		await vi.advanceTimersByTimeAsync(3000);
		expect(load).toHaveBeenCalledTimes(3);
		await vi.advanceTimersByTimeAsync(9000);
		expect(load).toHaveBeenCalledTimes(3);

		cleanup();
		const gone = vi.fn().mockResolvedValue(undefined);
		mount({ load: gone });
		await vi.advanceTimersByTimeAsync(0);
		cleanup();
		await vi.advanceTimersByTimeAsync(10000);
		expect(gone).toHaveBeenCalledTimes(1);
	});

	it('starts at the remembered language unless the chosen voice speaks another, and remembers a change', async () => {
		ttsLanguageFilter.set('de');
		mount({ load: async () => VOICES, voice: 'guy' });
		await vi.waitFor(() => expect(document.querySelector('[data-voice-button]')).toBeTruthy());
		document.querySelector<HTMLButtonElement>('[data-voice-button]')!.click();
		await vi.waitFor(() => expect(get(modalStore)).toHaveLength(1));
		expect(dialog().filters).toEqual({ language: 'en', gender: 'all', kind: 'all' });
		dialog().onfilters({ language: 'de', gender: 'Female', kind: 'all' });
		expect(get(ttsLanguageFilter)).toBe('de');
	});

	it('selects all voices the filters pass and that are not hidden, then has no single voice', async () => {
		const { component, onchange } = mount({ load: async () => VOICES, voice: 'guy' });
		await vi.waitFor(() => expect(document.querySelector('[data-voice-button]')).toBeTruthy());
		document.querySelector<HTMLButtonElement>('[data-voice-button]')!.click();
		dialog().onfilters({ language: '', gender: 'Female', kind: 'all' });
		voiceMarks.set({ 'edge_tts:de': { favorites: [], hidden: ['katja'] } });
		component.selectAllVoices();
		expect(onchange).toHaveBeenLastCalledWith(['jenny']);
		await vi.waitFor(() =>
			expect(document.querySelector('[data-voice-name]')!.textContent).toContain('Choose a voice')
		);
	});

	it('shows a stored voice the list lacks as missing, and the language warning for one that does not speak it', async () => {
		const { rerender } = mount({ load: async () => VOICES, voice: 'gone' });
		await vi.waitFor(() => expect(document.querySelector('[data-value-missing]')).toBeTruthy());
		expect(document.querySelector('[data-value-missing]')!.textContent).toContain('"gone" is not available');
		await rerender({ voice: 'guy' });
		expect(document.querySelector('[data-language-warning="voice"]')!.textContent).toContain('German');
	});
});
