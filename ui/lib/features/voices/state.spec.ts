import { get } from 'svelte/store';
import { beforeEach, describe, expect, it } from 'vitest';
import { otherLanguageCode, spokenLanguage } from '$lib/features/settings';
import { ttsLanguageFilter, ttsLanguageFilterByScope, ttsLanguageFilterScope } from './state';

describe('ttsLanguageFilter', () => {
	beforeEach(() => {
		ttsLanguageFilterByScope.set({});
		ttsLanguageFilterScope.set('');
		spokenLanguage.set('other');
		otherLanguageCode.set('pt');
	});

	it('follows the spoken language until a choice is made for it, then lapses when it changes', () => {
		ttsLanguageFilterScope.set('General:Clippy');
		expect(get(ttsLanguageFilter)).toBe('pt');
		ttsLanguageFilter.set('en');
		expect(get(ttsLanguageFilter)).toBe('en');
		expect(get(ttsLanguageFilterByScope)).toEqual({ 'General:Clippy': { language: 'en', spoken: 'pt' } });
		ttsLanguageFilterScope.set('General:Other');
		expect(get(ttsLanguageFilter)).toBe('pt');
		ttsLanguageFilterScope.set('General:Clippy');
		spokenLanguage.set('de');
		expect(get(ttsLanguageFilter)).toBe('de');
	});

	it('ignores a choice while no scope is set and updates through the current value', () => {
		ttsLanguageFilter.set('en');
		expect(get(ttsLanguageFilterByScope)).toEqual({});
		ttsLanguageFilterScope.set('s');
		ttsLanguageFilter.update((v) => v + '-BR');
		expect(get(ttsLanguageFilter)).toBe('pt-BR');
	});
});
