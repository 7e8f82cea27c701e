import type { ApiRequestOptions } from './request';

export const REDACTED = '***';

// Operations whose JSON body is a secrets map: every value there is a secret.
const SECRET_MAP_PATHS = new Set(['/secrets', '/start-secrets']);

export function isSecretKey(key: string): boolean {
	const k = key.toLowerCase();
	return k === 'api_key' || k.endsWith('_key') || k === 'secret_value';
}

/** The URL with the values of key-like query parameters masked, for logs and error reports. */
export function redactUrl(url: string): string {
	return url.replace(/([?&])([^=&#]*)=([^&#]*)/g, (whole, sep: string, key: string) => {
		let name = key;
		try {
			name = decodeURIComponent(key);
		} catch {
			// keep the raw key
		}
		return isSecretKey(name) ? `${sep}${key}=${REDACTED}` : whole;
	});
}

function redactValue(value: unknown): unknown {
	if (Array.isArray(value)) return value.map(redactValue);
	if (value !== null && typeof value === 'object' && Object.getPrototypeOf(value) === Object.prototype) {
		return Object.fromEntries(
			Object.entries(value).map(([k, v]) => [k, isSecretKey(k) && v != null ? REDACTED : redactValue(v)])
		);
	}
	return value;
}

function maskAll(map: unknown): unknown {
	if (map === null || typeof map !== 'object' || Array.isArray(map)) return map;
	return Object.fromEntries(Object.keys(map).map((k) => [k, REDACTED]));
}

/** A copy of the options that is safe to log: key-like fields and secret maps masked. */
export function redactRequestOptions(options: ApiRequestOptions): ApiRequestOptions {
	const copy: ApiRequestOptions = { ...options };
	if (options.query) copy.query = redactValue(options.query) as Record<string, unknown>;
	if (options.body !== undefined) {
		copy.body = SECRET_MAP_PATHS.has(options.url) ? maskAll(options.body) : redactValue(options.body);
	}
	return copy;
}
