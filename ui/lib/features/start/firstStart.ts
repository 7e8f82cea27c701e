import { STORAGE_KEYS } from '$lib/kit/utils';
import type { Settings } from '$lib/platform/core/records/settings';
import { defaultSpokenLanguage, isSpokenLanguageCode, OTHER_SPOKEN_LANGUAGE } from '$lib/features/setup';

/** The first-run answers of this run; kept in session storage so that a language switch's reload keeps them. */
export interface FirstStartState {
	spoken: string | null;
	spokenTouched: boolean;
	starCitizen: boolean;
	plays: boolean;
	applied: boolean | null;
}

const FIRST_START_KEY = STORAGE_KEYS.session.firstStartSetup;
export const SPOKEN_LANGUAGE_KEY = STORAGE_KEYS.local.spokenLanguage;
export const REGION_CONFIGURED_KEY = STORAGE_KEYS.local.regionConfigured;
export const PENDING_TOUR_KEY = STORAGE_KEYS.local.pendingTour;

export function readFirstStartState(storage: Storage | null): FirstStartState | null {
	let text: string | null = null;
	try {
		text = storage?.getItem(FIRST_START_KEY) ?? null;
	} catch {
		return null;
	}
	if (text === null) return null;
	let value: unknown;
	try {
		value = JSON.parse(text);
	} catch {
		return null;
	}
	if (!value || typeof value !== 'object' || Array.isArray(value)) return null;
	const state = value as Partial<FirstStartState>;
	return {
		spoken: isSpokenLanguageCode(state.spoken) ? state.spoken : null,
		spokenTouched: state.spokenTouched === true,
		starCitizen: state.starCitizen === true,
		plays: state.plays !== false,
		applied: typeof state.applied === 'boolean' ? state.applied : null
	};
}

export function writeFirstStartState(storage: Storage | null, state: FirstStartState): void {
	try {
		storage?.setItem(FIRST_START_KEY, JSON.stringify(state));
	} catch (error) {
		console.warn('Could not keep the first-run answers:', error);
	}
}

export function clearFirstStartState(storage: Storage | null): void {
	try {
		storage?.removeItem(FIRST_START_KEY);
	} catch {
		// nothing kept, nothing to remove
	}
}

const playsUnanswered = (settings: Settings) =>
	settings.star_citizen?.plays === null || settings.star_citizen?.plays === undefined;

/** Whether the first-run questions are due: a spoken language never chosen here, an open game question, or answers under way. */
export function firstRunDue(
	settings: Settings,
	storedSpokenAtStart: string | null,
	saved: FirstStartState | null
): boolean {
	const chosen = isSpokenLanguageCode(storedSpokenAtStart) || storedSpokenAtStart === OTHER_SPOKEN_LANGUAGE;
	return !chosen || playsUnanswered(settings) || saved !== null;
}

/** The first-run card's starting answers. */
export function initialFirstStart(
	settings: Settings,
	saved: FirstStartState | null,
	storedSpoken: string | null,
	appLanguage: string,
	browserLanguage?: string
): FirstStartState {
	let spoken: string | null;
	if (saved) spoken = saved.spoken;
	else if (isSpokenLanguageCode(storedSpoken)) spoken = storedSpoken;
	else if (settings.spoken_language !== OTHER_SPOKEN_LANGUAGE)
		spoken = defaultSpokenLanguage(appLanguage, browserLanguage);
	else spoken = null;
	return {
		spoken,
		spokenTouched: saved?.spokenTouched ?? false,
		starCitizen: saved ? saved.starCitizen : playsUnanswered(settings),
		plays: saved?.plays ?? true,
		applied: saved?.applied ?? null
	};
}

/** A new application language carries the spoken language along until the user picked that by hand. */
export function withAppLanguage(state: FirstStartState, code: string): FirstStartState {
	return !state.spokenTouched && isSpokenLanguageCode(code) ? { ...state, spoken: code } : state;
}
