import { describe, expect, it } from 'vitest';
import {
	DEFAULT_FILTERS,
	arrangeVoices,
	initialLanguage,
	isChoosable,
	marksKey,
	multilingualFirst,
	selectableIds,
	toggleMark,
	type Voice,
	type VoiceFilters
} from './voiceList';

const V: Voice[] = [
	{ id: 'en-US-Guy', name: 'Guy', gender: 'Male', locale: 'en-US', languages: ['en-US'], description: 'Calm' },
	{ id: 'de-DE-Katja', name: 'Katja', gender: 'Female', locale: 'de-DE', languages: ['de-DE'] },
	{ id: 'en-US-AvaMultilingual', name: 'Ava', gender: 'Female', locale: 'en-US', languages: ['en-US'] },
	{ id: 'fr-FR-Denise', name: 'Denise', gender: 'Female', languages: ['fr-FR', 'de-DE', 'en-GB'] },
	{ id: 'en-GB-Sonia', name: 'Sonia', gender: 'Neutral', locale: 'en-GB', description: 'Warm british voice' }
];
const ids = (list: Voice[]) => list.map((voice) => voice.id);
const NO_MARKS = { favorites: [], hidden: [] };
const f = (change: Partial<VoiceFilters>) => ({ ...DEFAULT_FILTERS, ...change });

describe('voice dialog filters and order', () => {
	it.each<[string, VoiceFilters, string, string[]]>([
		[
			'no filter keeps the list order',
			f({}),
			'',
			['en-US-Guy', 'de-DE-Katja', 'en-US-AvaMultilingual', 'fr-FR-Denise', 'en-GB-Sonia']
		],
		['gender', f({ gender: 'Female' }), '', ['de-DE-Katja', 'en-US-AvaMultilingual', 'fr-FR-Denise']],
		[
			'language: its own primary language first, then those that also speak it',
			f({ language: 'de' }),
			'',
			['de-DE-Katja', 'fr-FR-Denise']
		],
		[
			'language reads the locale when there are no languages',
			f({ language: 'en' }),
			'',
			['en-US-Guy', 'en-US-AvaMultilingual', 'en-GB-Sonia', 'fr-FR-Denise']
		],
		['multilingual by languages or by id', f({ kind: 'multilingual' }), '', ['en-US-AvaMultilingual', 'fr-FR-Denise']],
		['standard', f({ kind: 'standard' }), '', ['en-US-Guy', 'de-DE-Katja', 'en-GB-Sonia']],
		['every word of the search, in name, id or description', f({}), 'BRITISH  warm', ['en-GB-Sonia']],
		['search and filter together', f({ gender: 'Female' }), 'de-', ['de-DE-Katja']]
	])('%s', (_, filters, search, expected) => {
		expect(ids(arrangeVoices(V, filters, NO_MARKS, { search }).shown)).toEqual(expected);
	});

	it('puts favourites first and hidden voices apart, both still filtered', () => {
		const marks = { favorites: ['fr-FR-Denise', 'de-DE-Katja'], hidden: ['en-US-Guy', 'de-DE-Katja'] };
		const all = arrangeVoices(V, f({}), marks);
		expect(ids(all.shown)).toEqual(['fr-FR-Denise', 'en-US-AvaMultilingual', 'en-GB-Sonia']);
		expect(ids(all.hidden)).toEqual(['en-US-Guy', 'de-DE-Katja']);
		expect(ids(arrangeVoices(V, f({ gender: 'Female' }), marks).hidden)).toEqual(['de-DE-Katja']);
	});

	it('keeps only recordings in the spoken language (or without one) when asked', () => {
		const pocket: Voice[] = [
			{ id: 'alba', name: 'Alba', languages: ['en'] },
			{ id: 'marius', name: 'Marius', languages: ['fr'] },
			{ id: 'mine', name: 'Mine' }
		];
		expect(ids(arrangeVoices(pocket, f({}), NO_MARKS, { nativeOnly: 'en' }).shown)).toEqual(['alba', 'mine']);
	});

	it('sorts multilingual voices first, then by name', () => {
		expect(ids([...V].sort(multilingualFirst))).toEqual([
			'en-US-AvaMultilingual',
			'fr-FR-Denise',
			'en-US-Guy',
			'de-DE-Katja',
			'en-GB-Sonia'
		]);
	});
});

describe('voice marks', () => {
	it('a star un-hides, an eye un-favours, each toggles its own list', () => {
		const hidden = toggleMark({ favorites: [], hidden: ['a'] }, 'a', 'favorite');
		expect(hidden).toEqual({ favorites: ['a'], hidden: [] });
		expect(toggleMark(hidden, 'a', 'hidden')).toEqual({ favorites: [], hidden: ['a'] });
		expect(toggleMark(hidden, 'a', 'favorite')).toEqual({ favorites: [], hidden: [] });
		expect(toggleMark(undefined, 'b', 'hidden')).toEqual({ favorites: [], hidden: ['b'] });
	});

	it.each([
		['edge_tts', undefined, 'de', 'edge_tts:de'],
		['corvane_pro', 'inworld', 'en', 'inworld:en'],
		['corvane_pro', 'azure', 'en', 'azure:en'],
		['inworld', undefined, 'en', 'inworld:en']
	])('%s/%s in %s keeps its marks under %s', (provider, sub, spoken, key) => {
		expect(marksKey(provider, sub, spoken)).toBe(key);
	});
});

describe('initial language and select all', () => {
	const english: Voice[] = [
		{ id: 'a', name: 'A', languages: ['en-US'] },
		{ id: 'b', name: 'B', locale: 'en-US' }
	];
	const mixed: Voice[] = [...english, { id: 'k', name: 'K', locale: 'de-DE' }];
	it.each<[string, Voice[], string, string | undefined, string]>([
		['a remembered language the list does not offer lapses', english, 'de', 'a', ''],
		['a remembered language on offer stays', mixed, 'de-DE', 'k', 'de'],
		['a chosen voice that does not speak it wins', mixed, 'de', 'a', 'en'],
		['no remembered language stays none', mixed, '', 'a', ''],
		['a voice not in the list changes nothing', mixed, 'de', 'gone', 'de']
	])('%s', (_, voices, remembered, current, expected) => {
		expect(initialLanguage(voices, remembered, current)).toBe(expected);
	});

	it('selects the voices the filters pass and the user has not hidden', () => {
		expect(selectableIds(V, f({ gender: 'Female' }), { favorites: [], hidden: ['de-DE-Katja'] })).toEqual([
			'en-US-AvaMultilingual',
			'fr-FR-Denise'
		]);
	});

	it.each([
		[{ id: 'x', name: 'X' }, true],
		[{ id: 'x', name: 'X', clone_state: 'outdated' }, true],
		[{ id: 'x', name: 'X', clone_state: 'missing' }, false],
		[{ id: '', name: 'X' }, false]
	])('%o can be chosen: %s', (voice, expected) => {
		expect(isChoosable(voice)).toBe(expected);
	});
});
