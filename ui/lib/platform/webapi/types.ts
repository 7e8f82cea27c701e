export interface AccountUser {
	id: string;
	email: string;
	display_name: string | null;
	avatar_url: string | null;
	created_at?: string;
}

export interface AccountDevice {
	id: string;
	name?: string;
	[field: string]: unknown;
}

export interface TermsState {
	current_version: string;
	accepted_version: string | null;
	accepted_at: string | null;
}

/** The answer of GET /api/me. */
export interface AccountRecord {
	user: AccountUser;
	devices: AccountDevice[];
	terms: TermsState;
}

export interface DeviceTokenAnswer {
	id: string;
	token: string;
	[field: string]: unknown;
}

export interface LegalDocumentRecord {
	content: string;
	locale: string;
	revision: string | number;
	published_at: string;
}

export type LegalKind = 'terms' | 'privacy' | 'cookies';

export interface NewsQuery {
	version?: string;
	stage?: string;
	locale?: string;
}

export interface ChangelogQuery {
	stage?: string;
	locale?: string;
	limit?: number;
}

export type Json = Record<string, unknown>;

/** A release or an announcement of the news and the changelog; every field may be missing. */
export interface NewsItem {
	/** "release" for a release; any other value is an announcement. */
	kind?: string;
	id?: string;
	version?: string;
	title?: string;
	body?: string;
	hero_image_url?: string;
	cta_url?: string;
	cta_label?: string;
	ends_at?: string;
	[field: string]: unknown;
}

/** The answer of GET /api/v1/news. */
export interface NewsAnswer {
	release?: NewsItem | null;
	releases?: NewsItem[];
	announcements?: NewsItem[];
}
