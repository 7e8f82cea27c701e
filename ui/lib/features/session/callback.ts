export const DEEP_LINK_CALLBACK = 'corvane://auth/callback';
export const BROWSER_CALLBACK = 'http://localhost:5173/auth/callback';

/** Where the browser returns after sign-in: the URL scheme inside the native window, else the local page. */
export function authRedirectUrl(inWindow: boolean): string {
	return inWindow ? DEEP_LINK_CALLBACK : BROWSER_CALLBACK;
}

/** Only the exact callback address (a query is allowed) may complete a sign-in from a deep link. */
export function isCallbackDeepLink(url: unknown): url is string {
	if (typeof url !== 'string') return false;
	const end = url.search(/[?#]/);
	const address = end === -1 ? url : url.slice(0, end);
	return address === DEEP_LINK_CALLBACK && url[end] !== '#';
}

export interface CallbackParams {
	code: string | null;
	/** Tokens handed over in a fragment; seen only so the address can be cleaned, never taken up. */
	hasFragmentTokens: boolean;
}

export function callbackParams(url: string): CallbackParams | null {
	let parsed: URL;
	try {
		parsed = new URL(url);
	} catch {
		return null;
	}
	const fragment = new URLSearchParams(parsed.hash.replace(/^#/, ''));
	return { code: parsed.searchParams.get('code') || null, hasFragmentTokens: fragment.has('access_token') };
}

const EXPIRED_CODES = new Set(['flow_state_not_found', 'flow_state_expired', 'bad_code_verifier']);

/** A link that expired, was used already or was opened where its flow did not start. */
export function isExpiredLinkError(error: unknown): boolean {
	if (!error || typeof error !== 'object') return false;
	const { name, code, message } = error as { name?: unknown; code?: unknown; message?: unknown };
	if (name === 'AuthPKCECodeVerifierMissingError' || code === 'pkce_code_verifier_not_found') return true;
	if (typeof code === 'string' && EXPIRED_CODES.has(code)) return true;
	return typeof message === 'string' && /flow state|code verifier/i.test(message);
}
