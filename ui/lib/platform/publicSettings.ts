import './testEnv';
import { env } from '$env/dynamic/public';

// Addresses of the local fakes (fakes/start.mjs with its default ports): a build without configuration runs
// against them, so a fresh machine needs no outside service. A build for the real services sets the keys.
export const LOCAL_AUTH_URL = 'http://127.0.0.1:54321';
export const LOCAL_API_BASE_URL = 'http://127.0.0.1:54322';
export const LOCAL_ANON_KEY = 'corvane-local-anon-key';
/** The local sinks of crash reports and usage events (fakes/reports.mjs); the usage host comes with the media list. */
export const LOCAL_REPORTS_URL = 'http://127.0.0.1:54323';
export const LOCAL_SENTRY_DSN = 'http://corvanelocal@127.0.0.1:54323/1';
export const LOCAL_APTABASE_API_KEY = 'A-SH-0000000001';

/** The web API's live address; any other address in use is labelled as a development backend. */
export const liveApiBaseUrl = 'https://api.corvane-ix.example';
export const DEFAULT_WEBSITE_URL = 'https://www.corvane-ix.com';
export const DEFAULT_COMMUNITY_URL = 'https://discord.gg/corvane';
export const DEFAULT_SOURCE_URL = 'https://github.com/corvane-ix';
export const DEFAULT_SUPPORTER_URL = 'https://www.patreon.com/corvane';
export const DEFAULT_SUPPORTER_NAME = 'Patreon';
export const DEFAULT_RELEASE_SERVER_URL = 'https://releases.corvane-ix.com';

/** The UI's public build settings (the build's `/_app/env.js`), each with its one default. */
export interface PublicSettings {
	/** The hosted sign-in service; its public file storage is where the product's own images live. */
	supabaseUrl: string;
	supabaseAnonKey: string;
	/** The product's web API. */
	apiBaseUrl: string;
	sentryDsn: string;
	aptabaseApiKey: string;
	/** The product's website (the legal pages link there when a text cannot be loaded). */
	websiteUrl: string;
	/** Where users help each other. */
	communityUrl: string;
	/** The source repository. */
	sourceUrl: string;
	/** The supporter page and the name of its membership service (its label). */
	supporterUrl: string;
	supporterName: string;
	/** The release server's site (its "/builds.html" lists every development build). */
	releaseServerUrl: string;
}

const read = (key: string): string => {
	const value = (env as Record<string, string | undefined>)[key];
	return typeof value === 'string' ? value.trim() : '';
};
const address = (key: string, fallback: string) => (read(key) || fallback).replace(/\/+$/, '');

export function publicSettings(): PublicSettings {
	return {
		supabaseUrl: address('PUBLIC_SUPABASE_URL', LOCAL_AUTH_URL),
		supabaseAnonKey: read('PUBLIC_SUPABASE_ANON_KEY') || LOCAL_ANON_KEY,
		apiBaseUrl: address('PUBLIC_API_BASE_URL', LOCAL_API_BASE_URL),
		sentryDsn: read('PUBLIC_SENTRY_DSN') || LOCAL_SENTRY_DSN,
		aptabaseApiKey: read('PUBLIC_APTABASE_API_KEY') || LOCAL_APTABASE_API_KEY,
		websiteUrl: address('PUBLIC_WEBSITE_URL', DEFAULT_WEBSITE_URL),
		communityUrl: address('PUBLIC_COMMUNITY_URL', DEFAULT_COMMUNITY_URL),
		sourceUrl: address('PUBLIC_SOURCE_URL', DEFAULT_SOURCE_URL),
		supporterUrl: address('PUBLIC_SUPPORTER_URL', DEFAULT_SUPPORTER_URL),
		supporterName: read('PUBLIC_SUPPORTER_NAME') || DEFAULT_SUPPORTER_NAME,
		releaseServerUrl: address('PUBLIC_RELEASE_SERVER_URL', DEFAULT_RELEASE_SERVER_URL)
	};
}

/** Images of the product's own texts are served from this prefix of the sign-in service's public storage. */
export const publicStoragePrefix = (): string => publicSettings().supabaseUrl + '/storage/v1/object/public/';
