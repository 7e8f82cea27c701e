import { describe, expect, it } from 'vitest';
import type { Settings } from '$lib/platform/core/records/settings';
import { initialFirstStart, readFirstStartState, withAppLanguage, type FirstStartState } from './firstStart';
import { defaultSpokenLanguage } from '$lib/features/setup';

const KEY = 'corvane-ix.firstStartSetup';
const settings = (spoken: string, plays: boolean | null) =>
	({ spoken_language: spoken, star_citizen: { plays, game_path: '' } }) as Settings;

describe('first-run answers', () => {
	it.each([
		['nothing stored', null, null],
		['text that is not JSON', '{', null],
		['JSON that is no object', '[1]', null],
		['a number', '3', null]
	])('reads %s as no answers', (_, text, expected) => {
		sessionStorage.clear();
		if (text !== null) sessionStorage.setItem(KEY, text);
		expect(readFirstStartState(sessionStorage)).toBe(expected);
	});

	it('drops a spoken language it does not support and keeps the rest', () => {
		sessionStorage.setItem(
			KEY,
			'{"spoken":"xx","spokenTouched":true,"starCitizen":true,"plays":false,"applied":false}'
		);
		expect(readFirstStartState(sessionStorage)).toEqual({
			spoken: null,
			spokenTouched: true,
			starCitizen: true,
			plays: false,
			applied: false
		});
	});

	it('starts from saved answers, then the stored language, then the application language', () => {
		const saved: FirstStartState = {
			spoken: null,
			spokenTouched: true,
			starCitizen: false,
			plays: false,
			applied: true
		};
		expect(initialFirstStart(settings('en', null), saved, 'de', 'fr')).toEqual(saved);
		expect(initialFirstStart(settings('en', null), null, 'de', 'fr')).toEqual({
			spoken: 'de',
			spokenTouched: false,
			starCitizen: true,
			plays: true,
			applied: null
		});
		expect(initialFirstStart(settings('en', true), null, null, 'fr').spoken).toBe('fr');
		expect(initialFirstStart(settings('en', true), null, null, 'fr').starCitizen).toBe(false);
		expect(initialFirstStart(settings('other', true), null, null, 'fr').spoken).toBeNull();
	});

	it('lets the application language carry the spoken language until it was chosen by hand', () => {
		const state = initialFirstStart(settings('en', null), null, null, 'en');
		expect(withAppLanguage(state, 'de').spoken).toBe('de');
		expect(withAppLanguage({ ...state, spokenTouched: true }, 'de').spoken).toBe('en');
	});

	it.each([
		['de-AT', 'en-US', 'de'],
		['zz', 'pt_BR', 'pt'],
		['zz', 'ja', 'en'],
		['', 'NL-be', 'nl']
	])('takes %s then the browser %s as the default spoken language', (app, browser, expected) => {
		expect(defaultSpokenLanguage(app, browser)).toBe(expected);
	});
});
