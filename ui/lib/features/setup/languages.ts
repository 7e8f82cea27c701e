export const SUPPORTED_SPOKEN_LANGUAGES = ['en', 'de', 'fr', 'es', 'it', 'pt', 'nl'] as const;
export type SpokenLanguageCode = (typeof SUPPORTED_SPOKEN_LANGUAGES)[number];

/** The application languages: the catalogue's locales. */
export const APP_LANGUAGES = ['en', 'de', 'fr', 'es'] as const;

/** Stands for a language outside the list, which the core resolves itself. */
export const OTHER_SPOKEN_LANGUAGE = 'other';

export function isSpokenLanguageCode(code: unknown): code is SpokenLanguageCode {
	return (SUPPORTED_SPOKEN_LANGUAGES as readonly unknown[]).includes(code);
}

const NATIVE_NAMES: Record<SpokenLanguageCode, string> = {
	en: 'English',
	de: 'Deutsch',
	fr: 'Français',
	es: 'Español',
	it: 'Italiano',
	pt: 'Português',
	nl: 'Nederlands'
};

export function nativeLanguageName(code: string): string | undefined {
	return isSpokenLanguageCode(code) ? NATIVE_NAMES[code] : undefined;
}

const base = (tag: string | null | undefined) => (tag ?? '').toLowerCase().split(/[-_]/)[0];

/** The application language, then the browser's, when either is a spoken language; else English. */
export function defaultSpokenLanguage(
	appLanguage: string | null | undefined,
	browserLanguage?: string | null
): SpokenLanguageCode {
	const browser = browserLanguage ?? (typeof navigator === 'undefined' ? '' : navigator.language);
	for (const candidate of [base(appLanguage), base(browser)]) if (isSpokenLanguageCode(candidate)) return candidate;
	return 'en';
}
