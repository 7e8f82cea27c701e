import DOMPurify from 'dompurify';

const ENTITIES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** Escapes a value for use as text or as a quoted attribute inside HTML that is built by hand. */
export function escapeHtml(value: unknown): string {
	return String(value ?? '').replace(/[&<>"']/g, (c) => ENTITIES[c]);
}

// Beyond the sanitiser's defaults: nothing that restyles the page, embeds another page or posts a form.
const FORBID_TAGS = ['style', 'iframe', 'form', 'input', 'button'];
const FORBID_ATTR = ['style'];

const canSanitize = () => typeof window !== 'undefined' && DOMPurify.isSupported;

/** HTML safe to insert: scripts, event attributes, script addresses and the forbidden tags are removed. */
export function sanitizeHtml(html: string | null | undefined): string {
	if (!html) return '';
	// Without a document nothing can be parsed safely, so nothing is let through.
	if (!canSanitize()) return '';
	return DOMPurify.sanitize(html, { FORBID_TAGS, FORBID_ATTR });
}

/** Like sanitizeHtml, as a fragment that can be restructured before it is inserted. */
export function sanitizeToFragment(html: string | null | undefined): DocumentFragment | null {
	if (!canSanitize()) return null;
	return DOMPurify.sanitize(html ?? '', { FORBID_TAGS, FORBID_ATTR, RETURN_DOM_FRAGMENT: true });
}

/** The text of an HTML snippet: parsed (never run), then only its text nodes are kept. */
export function stripTags(html: string | null | undefined): string {
	if (!html) return '';
	if (typeof DOMParser === 'undefined') return String(html).replace(/<[^>]*>/g, '');
	return new DOMParser().parseFromString(String(html), 'text/html').body.textContent ?? '';
}
