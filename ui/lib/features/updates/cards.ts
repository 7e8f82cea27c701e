import { m } from '$lib/kit/i18n';
import type { NewsItem } from '$lib/platform/webapi';
import { compareVersions } from './versions';

const DARKEN = 'linear-gradient(to bottom, rgb(0 0 0 / 0.15), rgb(0 0 0 / 0.7))';

/**
 * The banner's background for an item's picture: only an http(s) address, and with the characters that could
 * leave the CSS string (quote, backslash, line breaks) percent-encoded. Null means no picture.
 */
export function heroBackground(url: unknown): string | null {
	if (typeof url !== 'string' || !/^https?:\/\//i.test(url)) return null;
	const quoted = url.replace(/["\\\n\r\f]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0')}`);
	return `${DARKEN}, url("${quoted}")`;
}

export type ReleaseAge = 'coming' | 'current' | 'earlier';

/** A release's place beside the running version. */
export function releaseAge(version: string | undefined, installed: string): ReleaseAge {
	const difference = compareVersions(version, installed);
	return difference > 0 ? 'coming' : difference === 0 ? 'current' : 'earlier';
}

export const KICKERS: Record<ReleaseAge, () => string> = {
	coming: () => m.whats_new_kicker_update(),
	current: () => m.whats_new_kicker(),
	earlier: () => m.whats_new_kicker_earlier()
};

/** The changelog's first entry: the newest not newer than the running version, else the newest. */
export function startIndex(entries: NewsItem[], installed: string): number {
	const at = entries.findIndex((entry) => compareVersions(entry.version, installed) <= 0);
	return at === -1 ? 0 : at;
}

/** An announcement's end as day and long month name in the locale, or null without a date it can read. */
export function untilDate(endsAt: string | undefined, locale: string): string | null {
	if (!endsAt) return null;
	const date = new Date(endsAt);
	if (Number.isNaN(date.getTime())) return null;
	return new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'long' }).format(date);
}

/** The channel the panels show: the native side's, else "unstable" for a development core, else none. */
export function shownChannel(channel: string | null | undefined, devCore: boolean): string | null {
	return channel || (devCore ? 'unstable' : null);
}
