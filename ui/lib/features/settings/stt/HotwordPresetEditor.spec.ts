import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import '$lib/kit/components/testDom';
import { modalStore } from '$lib/kit/overlays';
import HotwordPresetEditor from './HotwordPresetEditor.svelte';

afterEach(() => {
	cleanup();
	modalStore.clear();
});

const chips = () => [...document.querySelectorAll<HTMLElement>('[data-chip]')];
const shown = () =>
	chips()
		.filter((chip) => !chip.hidden)
		.map((chip) => chip.dataset.chip);
const count = () => document.querySelector('[data-preset-count]')?.textContent;

describe('HotwordPresetEditor', () => {
	it('a chip removed under a filter takes every equal word; Reset stores none and reloads; Save closes on success', async () => {
		const stored = ['Idris', 'Hammer', 'idris', 'Idris'];
		const core = {
			getSttVocabularyPreset: vi.fn(async () => [...stored]),
			putSttVocabularyPreset: vi.fn(async (_id: string, words: string[]) => words)
		};
		const response = vi.fn();
		const props = { preset: { id: 'sc', name: 'Star Citizen' }, core };
		modalStore.trigger({ type: 'component', component: { ref: HotwordPresetEditor, props }, response });
		render(HotwordPresetEditor, { props });
		await waitFor(() => expect(chips()).toHaveLength(4));

		const filter = document.querySelector('input[name="stt-preset-filter"]') as HTMLInputElement;
		filter.value = '  IDR ';
		await fireEvent.input(filter);
		expect(shown()).toEqual(['Idris', 'idris', 'Idris']);
		await fireEvent.click(chips()[0]);
		expect(chips().map((chip) => chip.dataset.chip)).toEqual(['Hammer', 'idris']);
		expect(count()).toBe('2 words');

		const buttons = [...document.querySelectorAll('button')].filter((b) => b.textContent?.trim());
		const reset = buttons.find((b) => b.textContent?.trim() === 'Reset to built-in')!;
		await fireEvent.click(reset);
		await waitFor(() => expect(core.getSttVocabularyPreset).toHaveBeenCalledTimes(2));
		expect(core.putSttVocabularyPreset).toHaveBeenLastCalledWith('sc', []);

		core.putSttVocabularyPreset.mockRejectedValueOnce(new Error('refused'));
		const save = buttons.find((b) => b.textContent?.trim() === 'Save')!;
		await fireEvent.click(save);
		await waitFor(() => expect(save.disabled).toBe(false));
		expect(response).not.toHaveBeenCalled();
		await fireEvent.click(save);
		await waitFor(() => expect(response).toHaveBeenCalledWith(true));
		expect(core.putSttVocabularyPreset).toHaveBeenLastCalledWith('sc', stored);
	});
});
