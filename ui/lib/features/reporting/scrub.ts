// What leaves with a crash report: no known secret, no bearer token, no provider key, no query of an address.

/** The shortest value of `$secrets` that counts as a secret; shorter values are too common to replace. */
export const MIN_SECRET_LENGTH = 8;

const TOKEN_PATTERNS: [RegExp, string][] = [
	// The scheme word and its white space stay as they were.
	[/(bearer\s+)[A-Za-z0-9._~+/=-]{8,}/gi, '$1[redacted]'],
	// OpenAI keys, with the prefixes of Anthropic keys and of OpenAI project keys.
	[/\b(sk-(?:ant-api03-|proj-)?)[A-Za-z0-9_-]{16,}/g, '$1[redacted]'],
	// Google API keys.
	[/\b(AIza)[A-Za-z0-9_-]{20,}/g, '$1[redacted]']
];

/** The text up to its first "?" or "#". */
export function stripUrl(text: string): string {
	const end = text.search(/[?#]/);
	return end === -1 ? text : text.slice(0, end);
}

/** The forms a secret takes inside JSON text, each once, the longest first. */
function secretForms(secrets: Iterable<unknown>): string[] {
	const forms = new Set<string>();
	for (const value of secrets) {
		if (typeof value !== 'string' || value.length < MIN_SECRET_LENGTH) continue;
		forms.add(JSON.stringify(value).slice(1, -1));
		forms.add(value);
	}
	// A secret that holds a shorter one must go first, or the shorter one leaves the rest of it behind.
	return [...forms].sort((a, b) => b.length - a.length);
}

/** Replaces known secrets and API tokens anywhere in a text. */
export function scrubText(text: string, secrets: Iterable<unknown>): string {
	let out = text;
	for (const form of secretForms(secrets)) out = out.split(form).join('[secret]');
	for (const [pattern, replacement] of TOKEN_PATTERNS) out = out.replace(pattern, replacement);
	return out;
}

/**
 * The report with every known secret and API token replaced, through its JSON text. A report whose text no longer
 * parses once scrubbed (a secret that matched part of its structure) is dropped rather than sent as it was.
 */
export function scrubSecrets<T>(report: T, secrets: Iterable<unknown>): T | null {
	try {
		const text = JSON.stringify(report);
		return text === undefined ? report : (JSON.parse(scrubText(text, secrets)) as T);
	} catch {
		return null;
	}
}
