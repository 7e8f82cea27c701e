/** Escapes text for an HTML body; "&" first so the other replacements are not escaped twice. */
export function escapeHtml(text: string): string {
	return text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;');
}
