import './testEnv';
import { env } from '$env/dynamic/public';

// Addresses of the local fakes (fakes/start.mjs with its default ports): a build without configuration runs
// against them, so a fresh machine needs no outside service. A build for the real services sets the keys.
export const LOCAL_AUTH_URL = 'http://127.0.0.1:54321';
export const LOCAL_API_BASE_URL = 'http://127.0.0.1:54322';
export const LOCAL_ANON_KEY = 'corvane-local-anon-key';

/** The web API's live address; any other address in use is labelled as a development backend. */
export const liveApiBaseUrl = 'https://api.corvane-ix.example';

export interface PublicConfig {
	supabaseUrl: string;
	supabaseAnonKey: string;
	apiBaseUrl: string;
	sentryDsn: string;
	aptabaseApiKey: string;
}

const read = (key: string): string => {
	const value = (env as Record<string, string | undefined>)[key];
	return typeof value === 'string' ? value.trim() : '';
};

export function publicConfig(): PublicConfig {
	return {
		supabaseUrl: read('PUBLIC_SUPABASE_URL') || LOCAL_AUTH_URL,
		supabaseAnonKey: read('PUBLIC_SUPABASE_ANON_KEY') || LOCAL_ANON_KEY,
		apiBaseUrl: read('PUBLIC_API_BASE_URL') || LOCAL_API_BASE_URL,
		sentryDsn: read('PUBLIC_SENTRY_DSN'),
		aptabaseApiKey: read('PUBLIC_APTABASE_API_KEY')
	};
}
