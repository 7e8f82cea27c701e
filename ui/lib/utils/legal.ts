import { getLocale } from '$lib/i18n';
import { apiBaseUrl, websiteUrl } from './publicConfig';

export type LegalKind = 'terms' | 'privacy' | 'cookies';

export interface LegalDocumentRecord {
	content: string;
	locale: string;
	revision: string;
	published_at: string;
}

/** A refused answer of the web API. */
export class LegalRequestError extends Error {
	constructor(
		readonly status: number,
		readonly code: string,
		message: string
	) {
		super(message);
		this.name = 'LegalRequestError';
	}
}

async function requestLegal(kind: string, locale: string, version?: string): Promise<LegalDocumentRecord> {
	const query = new URLSearchParams({ locale });
	if (version) query.set('v', version);
	const response = await fetch(`${apiBaseUrl()}/api/v1/legal/${encodeURIComponent(kind)}?${query}`);
	if (!response.ok) {
		const body = (await response.json().catch(() => null)) as { error?: string; message?: string } | null;
		throw new LegalRequestError(
			response.status,
			body?.error ?? 'unknown',
			body?.message ?? `HTTP ${response.status}`
		);
	}
	return (await response.json()) as LegalDocumentRecord;
}

const cache = new Map<string, Promise<LegalDocumentRecord>>();

/** The legal text of a kind in the current locale; one request per kind, locale and version, kept until it fails. */
export function loadLegalDocument(kind: string, version?: string): Promise<LegalDocumentRecord> {
	const locale = getLocale();
	const key = `${kind}:${locale}:${version ?? ''}`;
	const cached = cache.get(key);
	if (cached) return cached;
	const request = requestLegal(kind, locale, version).catch((error) => {
		cache.delete(key);
		throw error;
	});
	cache.set(key, request);
	return request;
}

export function clearLegalDocumentCache(): void {
	cache.clear();
}

const PAGES: Record<string, [de: string, en: string]> = {
	terms: ['/de/agb', '/terms'],
	privacy: ['/de/datenschutz', '/privacy'],
	cookies: ['/de/cookies', '/cookies']
};

/** The website's page of a legal text, in German for the German UI. */
export function legalDocumentUrl(kind: string): string {
	const [de, en] = PAGES[kind] ?? PAGES.cookies;
	return websiteUrl() + (getLocale() === 'de' ? de : en);
}
