import { env } from '$env/dynamic/public';

const trim = (url: string | undefined) => (url ?? '').replace(/\/+$/, '');

/** The hosted sign-in service; its public file storage is where the product's own images live. */
export const supabaseUrl = (): string => trim(env.PUBLIC_SUPABASE_URL);
export const publicStoragePrefix = (): string => supabaseUrl() + '/storage/v1/object/public/';

/** The product's web API. */
export const apiBaseUrl = (): string => trim(env.PUBLIC_API_BASE_URL);

/** The product's website (the legal pages link there when a text cannot be loaded). */
export const websiteUrl = (): string => trim(env.PUBLIC_WEBSITE_URL) || 'https://www.corvane-ix.com';
