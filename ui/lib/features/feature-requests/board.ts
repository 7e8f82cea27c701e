import { m } from '$lib/kit/i18n';
import { WebApiError } from '$lib/platform/webapi';
import type { BoardSort, BoardTab, FeatureComment, FeatureRequest } from './types';

export const TITLE_MIN = 3;
export const TITLE_MAX = 250;
export const TEXT_MAX = 4000;
export const IMAGE_MAX_BYTES = 5 * 1024 * 1024;
export const IMAGE_TYPES: readonly string[] = ['image/png', 'image/jpeg', 'image/gif', 'image/webp'];
export const SUGGESTIONS_MAX = 6;
/** Hops a request's "merged into" is followed before the answer counts as broken. */
export const MERGE_HOPS_MAX = 5;

const STATUSES: Record<string, { label: () => string; intent?: string; tab: BoardTab }> = {
	open: { label: () => m.feature_status_open(), tab: 'active' },
	under_review: { label: () => m.feature_status_under_review(), intent: 'info', tab: 'active' },
	planned: { label: () => m.feature_status_planned(), intent: 'tertiary', tab: 'active' },
	in_progress: { label: () => m.feature_status_in_progress(), intent: 'warning', tab: 'active' },
	complete: { label: () => m.feature_status_complete(), intent: 'success', tab: 'complete' },
	closed: { label: () => m.feature_status_closed(), tab: 'closed' }
};

const known = (status: string) => (Object.hasOwn(STATUSES, status) ? STATUSES[status] : undefined);

export const statusTab = (status: string): BoardTab => known(status)?.tab ?? 'active';
export const statusIntent = (status: string): string | undefined => known(status)?.intent;
/** The status's label; empty for a status the board does not know. */
export const statusLabel = (status: string): string => known(status)?.label() ?? '';

const time = (value: string) => {
	const parsed = Date.parse(value);
	return Number.isNaN(parsed) ? 0 : parsed;
};
const newestFirst = (a: FeatureRequest, b: FeatureRequest) => time(b.created_at) - time(a.created_at);

/** The requests of a tab that match the search, in the chosen order. */
export function visibleRequests(
	list: readonly FeatureRequest[],
	{ tab, sort, search }: { tab: BoardTab; sort: BoardSort; search: string }
): FeatureRequest[] {
	const needle = search.trim().toLowerCase();
	const shown = list.filter(
		(r) => statusTab(r.status) === tab && (!needle || `${r.title} ${r.body}`.toLowerCase().includes(needle))
	);
	return shown.sort(sort === 'top' ? (a, b) => b.votes - a.votes || newestFirst(a, b) : newestFirst);
}

/** A request's body as plain text for its card. */
export function plainExcerpt(body: string | null | undefined): string {
	return (body ?? '')
		.replace(/!\[[^\]]*\]\([^)]*\)/g, '')
		.replace(/\[([^\]]*)\]\([^)]*\)/g, '$1')
		.replace(/^ {0,3}(?:#{1,6}|>|[-*+]|\d+\.)[ \t]*/gm, '')
		.replace(/\*\*|__|~~|[*_`]/g, '')
		.replace(/\s+/g, ' ')
		.trim();
}

/** The list with a changed request merged in: its fields over the entry of the same id, else first. */
export function mergeRequest(
	list: FeatureRequest[] | null,
	changed: Partial<FeatureRequest> & { id: string }
): FeatureRequest[] | null {
	if (!list) return list;
	const at = list.findIndex((r) => r.id === changed.id);
	if (at === -1) return [changed as FeatureRequest, ...list];
	return list.map((r, i) => (i === at ? { ...r, ...changed } : r));
}

/** The Markdown link to a request that the board's texts use. */
export function requestLink(request: Pick<FeatureRequest, 'id' | 'title'>): string {
	return `[#${request.title.replace(/[[\]]/g, '')}](#request-${request.id})`;
}

const REQUEST_TARGET = '#request-';

/** The request id a link in a body points to, or null for any other link. */
export function linkedRequestId(href: string): string | null {
	return href.startsWith(REQUEST_TARGET) ? href.slice(REQUEST_TARGET.length) : null;
}

/** A "#" typed before the caret at the start or after white space, with what follows it (the search). */
export function linkQuery(beforeCaret: string): { start: number; query: string } | null {
	const found = /(^|\s)#([^\s#[\]()]{0,40})$/.exec(beforeCaret);
	if (!found) return null;
	return { start: found.index + found[1].length, query: found[2] };
}

export function suggestions(
	requests: readonly FeatureRequest[],
	query: string,
	exclude?: string | null
): FeatureRequest[] {
	const needle = query.toLowerCase();
	return requests.filter((r) => r.id !== exclude && r.title.toLowerCase().includes(needle)).slice(0, SUGGESTIONS_MAX);
}

/** A text range replaced by an insertion, and where the caret goes after it. */
export interface Insertion {
	text: string;
	caret: number;
}

export function replaceRange(text: string, start: number, end: number, inserted: string): Insertion {
	return { text: text.slice(0, start) + inserted + text.slice(end), caret: start + inserted.length };
}

/** A picture's Markdown inserted at a position, on a line of its own. */
export function insertPicture(text: string, position: number, url: string): Insertion {
	const at = Math.min(position, text.length);
	const before = text.slice(0, at);
	const lead = before && !before.endsWith('\n') ? '\n' : '';
	return replaceRange(text, at, at, `${lead}![](${url})\n`);
}

/** The top-level comments in the order received, each with its replies. */
export function threads(comments: readonly FeatureComment[]): { comment: FeatureComment; replies: FeatureComment[] }[] {
	return comments
		.filter((c) => !c.parent_id)
		.map((comment) => ({ comment, replies: comments.filter((c) => c.parent_id === comment.id) }));
}

/** A top-level entry that only records a status change is shown as one line. */
export function isStatusLine(comment: FeatureComment, replies: readonly unknown[]): boolean {
	return !!comment.status && !comment.body?.trim() && replies.length === 0;
}

export const isRateLimited = (error: unknown): boolean => error instanceof WebApiError && error.status === 429;

export function boardDate(value: string, locale: string): string {
	const date = new Date(value);
	return Number.isNaN(date.getTime())
		? value
		: date.toLocaleDateString(locale, { day: 'numeric', month: 'long', year: 'numeric' });
}
