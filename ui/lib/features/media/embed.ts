/** Only https players may be embedded: the media list comes from outside and a frame runs whatever it loads. */
export function embeddableUrl(url: unknown): string | null {
	if (typeof url !== 'string') return null;
	try {
		return new URL(url).protocol === 'https:' ? url : null;
	} catch {
		return null;
	}
}
