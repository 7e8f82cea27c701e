import { get } from 'svelte/store';
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
	forgetOtherLanguages,
	languageDisplayName,
	loadOtherLanguages,
	otherLanguageName,
	otherLanguages,
	pocketTtsModelLabel,
	spokenLanguageLabel
} from './languageNames';
import { previewPhrases, pickPhrase } from './previewPhrases';

const POLISH = {
	code: 'pl',
	native: 'Polski',
	english_name: 'Polish',
	en: 'Polish',
	de: 'Polnisch',
	fr: 'Polonais',
	es: 'Polaco',
	aliases: []
};

afterEach(() => forgetOtherLanguages());

describe('language names', () => {
	it.each([
		['de', 'German'],
		['en-US', 'English (US)'],
		['pt-BR', 'Portuguese (BR)'],
		['sv', 'Swedish'],
		['zz-Q', 'zz-Q']
	])('%s is shown as %s', (tag, name) => {
		expect(languageDisplayName(tag)).toBe(name);
	});

	it('names "other" by the other language, or as an other language without one', () => {
		expect(spokenLanguageLabel('nl')).toBe('Dutch');
		expect(spokenLanguageLabel('other', null, [])).toBe('Other language …');
		expect(spokenLanguageLabel('other', { code: 'pl', english_name: 'Polish' }, [POLISH])).toBe('Polish');
	});

	it('asks for the other languages once, and again after a failure', async () => {
		const failing = { getOtherLanguages: vi.fn().mockRejectedValueOnce(new Error('down')).mockResolvedValue([POLISH]) };
		loadOtherLanguages(failing);
		loadOtherLanguages(failing);
		await Promise.resolve();
		await Promise.resolve();
		expect(failing.getOtherLanguages).toHaveBeenCalledTimes(1);
		loadOtherLanguages(failing);
		loadOtherLanguages(failing);
		await vi.waitFor(() => expect(get(otherLanguages)).toEqual([POLISH]));
		expect(failing.getOtherLanguages).toHaveBeenCalledTimes(2);
		expect(otherLanguageName({ code: 'pl', english_name: 'Polish' })).toBe('Polish');
	});

	it('labels the Pocket TTS engine with or without a version', () => {
		expect(pocketTtsModelLabel('1.0', 'standard')).toBe('pocket-tts 1.0 · standard');
		expect(pocketTtsModelLabel('', 'standard')).toBe('pocket-tts · standard');
	});
});

describe('preview phrases', () => {
	it('uses its own phrases, then the spoken language, then the catalogue', () => {
		expect(previewPhrases(['own'], 'nl')).toEqual(['own']);
		expect(previewPhrases(undefined, 'nl')).toContain('Begrepen. Ik wacht op verdere instructies.');
		expect(previewPhrases(undefined, 'other')).toEqual(
			expect.arrayContaining(['Hello, Commander. I am your Corvane. Ready and at your service!'])
		);
		expect(previewPhrases(undefined, 'other')).toHaveLength(5);
	});

	it('picks with equal chances from the injected source', () => {
		const five = previewPhrases(undefined, 'nl');
		expect([0, 0.2, 0.999].map((r) => pickPhrase(five, () => r))).toEqual([five[0], five[1], five[4]]);
	});
});
