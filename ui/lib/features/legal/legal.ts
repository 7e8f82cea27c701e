import { getLocale } from '$lib/kit/i18n';
import { publicSettings } from '$lib/platform/publicSettings';
import { getWebApi, type LegalDocumentRecord } from '$lib/platform/webapi';

const cache = new Map<string, Promise<LegalDocumentRecord>>();

/** The legal text of a kind in the current locale; one request per kind, locale and version, kept until it fails. */
export function loadLegalDocument(kind: string, version?: string): Promise<LegalDocumentRecord> {
	const locale = getLocale();
	const key = `${kind}:${locale}:${version ?? ''}`;
	const cached = cache.get(key);
	if (cached) return cached;
	const request = getWebApi()
		.legal(kind, locale, version)
		.catch((error) => {
			cache.delete(key);
			throw error;
		});
	cache.set(key, request);
	return request;
}

export function clearLegalDocumentCache(): void {
	cache.clear();
}

/** The terms gate's name for the same: after a refused acceptance the current terms are fetched anew. */
export const clearLegalCache = clearLegalDocumentCache;

const PAGES: Record<string, [de: string, en: string]> = {
	terms: ['/de/agb', '/terms'],
	privacy: ['/de/datenschutz', '/privacy'],
	cookies: ['/de/cookies', '/cookies']
};

/** The website's page of a legal text, in German for the German UI. */
export function legalDocumentUrl(kind: string): string {
	const [de, en] = PAGES[kind] ?? PAGES.cookies;
	return publicSettings().websiteUrl + (getLocale() === 'de' ? de : en);
}
