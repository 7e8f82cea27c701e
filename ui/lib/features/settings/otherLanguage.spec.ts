import { get } from 'svelte/store';
import { describe, expect, it, vi } from 'vitest';
import type { OtherLanguage, OtherLanguageResult } from '$lib/platform/core/records/settings';
import {
	createOtherLanguageSearch,
	matchLanguages,
	otherLanguageNameFrom,
	switchedCorvaneNames,
	type OtherLanguageCore
} from './otherLanguage';

const lang = (code: string, native: string, en: string, aliases: string[] = []): OtherLanguage => ({
	code,
	native,
	english_name: en,
	en,
	de: en + ' (de)',
	fr: en + ' (fr)',
	es: en + ' (es)',
	aliases
});
const LIST = [
	lang('it', 'Italiano', 'Italian'),
	lang('pl', 'Polski', 'Polish', ['polnisch']),
	lang('sv', 'Svenska', 'Swedish')
];

const result = (code: string, fields: Partial<OtherLanguageResult> = {}): OtherLanguageResult => ({
	language: { code, name: code, english_name: code },
	stt_supported: false,
	inworld_supported: false,
	tts_provider: '',
	switched_corvanes: [],
	...fields
});

function setup(overrides: Partial<OtherLanguageCore> = {}) {
	const core: OtherLanguageCore = {
		getOtherLanguages: vi.fn(async () => LIST),
		setOtherLanguage: vi.fn(async (choice) => result(choice.code)),
		resolveOtherLanguage: vi.fn(async () => null),
		...overrides
	};
	const answer = vi.fn();
	const search = createOtherLanguageSearch(core, answer);
	return { core, answer, search };
}

describe('other language search', () => {
	it.each([
		['', ['it', 'pl', 'sv']],
		['  POL ', ['pl']],
		['polnisch', ['pl']],
		['(fr)', ['it', 'pl', 'sv']],
		['sv', ['sv']],
		['klingon', []]
	])('"%s" matches %j', (query, codes) => {
		expect(matchLanguages(LIST, query).map((entry) => entry.code)).toEqual(codes);
	});

	it('names a language in the UI locale when the list has it, else in English; assistants by their last path part', () => {
		expect(otherLanguageNameFrom({ code: 'pl', english_name: 'Polish' }, LIST, 'de')).toBe('Polish (de)');
		expect(otherLanguageNameFrom({ code: 'pl', english_name: 'Polish' }, LIST, 'it')).toBe('Polish');
		expect(otherLanguageNameFrom({ code: 'xx', english_name: 'Other' }, LIST, 'de')).toBe('Other');
		expect(switchedCorvaneNames(['General/Clippy', 'Star Citizen/sub/ATC', 'Solo'])).toBe('Clippy, ATC, Solo');
	});

	it('answers at once for one of the seven codes, keeps a result for another one, and answers it on close', async () => {
		const seven = setup();
		await seven.search.load();
		seven.search.type('ital');
		await seven.search.enter();
		expect(seven.core.setOtherLanguage).toHaveBeenCalledWith({ code: 'it', name: 'Italiano', english_name: 'Italian' });
		expect(seven.answer).toHaveBeenCalledWith(result('it'));

		const outside = setup();
		await outside.search.load();
		await outside.search.pick(LIST[1]);
		expect(outside.answer).not.toHaveBeenCalled();
		expect(get(outside.search).result?.language.code).toBe('pl');
		outside.search.close();
		outside.search.close();
		expect(outside.answer).toHaveBeenCalledTimes(1);
		expect(outside.answer).toHaveBeenCalledWith(result('pl'));
	});

	it('Enter does nothing with several matches, recognises with none, and typing clears the note', async () => {
		const { core, search, answer } = setup();
		await search.load();
		search.type('');
		await search.enter();
		expect(core.setOtherLanguage).not.toHaveBeenCalled();

		search.type(' klingon ');
		await search.enter();
		expect(core.resolveOtherLanguage).toHaveBeenCalledWith({ text: 'klingon' });
		expect(get(search)).toMatchObject({ notALanguage: 'klingon', resolving: false, result: null });
		search.type('klingo');
		expect(get(search).notALanguage).toBeNull();
		search.close();
		expect(answer).toHaveBeenCalledWith(undefined);
	});

	it('sets a recognised language; a failed setting shows the failure line and stays in the search', async () => {
		const recognised = setup({
			resolveOtherLanguage: vi.fn(async () => ({ code: 'tlh', name: 'tlhIngan', english_name: 'Klingon' }))
		});
		recognised.search.type('klingon');
		await recognised.search.recognise();
		expect(recognised.core.setOtherLanguage).toHaveBeenCalledWith({
			code: 'tlh',
			name: 'tlhIngan',
			english_name: 'Klingon'
		});
		expect(get(recognised.search).result?.language.code).toBe('tlh');

		const failing = setup({ setOtherLanguage: vi.fn(async () => Promise.reject(new Error('422'))) });
		await failing.search.pick(LIST[2]);
		expect(get(failing.search)).toMatchObject({ failed: true, busy: false, result: null });
		failing.search.close();
		expect(failing.answer).toHaveBeenCalledWith(undefined);
	});

	it('a failed list leaves it empty, so every query offers the recognition; a failed recognition only ends', async () => {
		const { search } = setup({
			getOtherLanguages: vi.fn(async () => Promise.reject(new Error('down'))),
			resolveOtherLanguage: vi.fn(async () => Promise.reject(new Error('down')))
		});
		await search.load();
		expect(matchLanguages(get(search).languages, '')).toEqual([]);
		search.type('x');
		await search.enter();
		expect(get(search)).toMatchObject({ resolving: false, notALanguage: null });
	});
});
