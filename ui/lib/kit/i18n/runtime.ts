export const locales = ['en', 'de', 'fr', 'es'] as const;
export type Locale = (typeof locales)[number];
export const baseLocale: Locale = 'en';

/** Name of the session cookie that carries the current locale. */
export const cookieName = 'CORVANE_IX_LOCALE';

let inPageLocale: string | undefined;

export function isLocale(value: unknown): value is Locale {
	return typeof value === 'string' && (locales as readonly string[]).includes(value);
}

function cookieLocale(): Locale | undefined {
	let text: string;
	try {
		if (typeof document === 'undefined' || typeof document.cookie !== 'string') return undefined;
		text = document.cookie;
	} catch {
		// Opaque origins throw on cookie access.
		return undefined;
	}
	const prefix = cookieName + '=';
	for (let at = text.indexOf(prefix); at !== -1; at = text.indexOf(prefix, at + 1)) {
		// The name must open the text or follow a space, so "xNAME=" does not count.
		if (at !== 0 && text[at - 1] !== ' ') continue;
		const end = text.indexOf(';', at);
		const value = text.slice(at + prefix.length, end === -1 ? undefined : end);
		return isLocale(value) ? value : undefined;
	}
	return undefined;
}

// Reading the cookie is a round trip to the browser and a page renders many texts at once: one read serves until
// the current task's microtasks have run.
let cookieRead: { locale: Locale | undefined } | null = null;

function currentCookieLocale(): Locale | undefined {
	if (!cookieRead) {
		cookieRead = { locale: cookieLocale() };
		queueMicrotask(() => (cookieRead = null));
	}
	return cookieRead.locale;
}

export function getLocale(): Locale {
	const locale = currentCookieLocale() ?? inPageLocale ?? baseLocale;
	if (!isLocale(locale)) {
		throw new Error(`Invalid locale: ${locale}. Expected one of: ${locales.join(', ')}`);
	}
	return locale;
}

export function setLocale(locale: Locale): void {
	inPageLocale = locale;
	cookieRead = null;
	if (typeof document !== 'undefined') {
		try {
			document.cookie = `${cookieName}=${locale}; path=/`;
		} catch {
			// A refused cookie leaves the in-page locale in force.
		}
	}
	if (typeof window !== 'undefined') window.location.reload();
}

const syncMarkerKey = 'corvane-ix.localeSync';

/**
 * Brings the runtime in line with the stored language. Answers true when it
 * switched (and the page reloads). Switches at most once per locale and page
 * session, so a browser that refuses the cookie does not reload forever.
 */
export function syncLocale(storedLanguage: unknown): boolean {
	if (!isLocale(storedLanguage) || storedLanguage === getLocale()) return false;
	let storage: Storage;
	try {
		storage = window.sessionStorage;
		if (storage.getItem(syncMarkerKey) === storedLanguage) return false;
		storage.setItem(syncMarkerKey, storedLanguage);
	} catch {
		// Without session storage there is no way to tell a second attempt from the first.
		return false;
	}
	setLocale(storedLanguage);
	return true;
}
