import { get, type Writable } from 'svelte/store';
import type { ModalEntry } from '$lib/kit/overlays';
import type { NativeBackend } from '$lib/platform/native';
import type { ChangelogQuery, NewsAnswer, NewsItem, NewsQuery } from '$lib/platform/webapi';
import { updateChannel, type UpdateNotes } from './state';
import { compareVersions } from './versions';

/** The meta record of `modalWhatsNew`. */
export interface WhatsNewMeta {
	releases: NewsItem[];
	announcements: NewsItem[];
	/** Opened by the user's own action: no boxes in the footer. */
	manual: boolean;
	/** The running version, given only for the notes of an available update. */
	installed?: string;
}

export interface WhatsNewResponse {
	dismissed: string[];
	hideReleaseNotes: boolean;
}

export const WHATS_NEW_MODAL = 'modalWhatsNew';

export interface ReleaseNotesDeps {
	native: Pick<NativeBackend, 'isWindow' | 'appVersion' | 'getUpdateStatus'>;
	/** The running version outside the window. */
	bundledVersion: string;
	/** The sign-in session's access token, or null without a session. */
	accessToken(): Promise<string | null>;
	webApi: {
		news(token: string, query: NewsQuery): Promise<NewsAnswer>;
		changelog(query: ChangelogQuery): Promise<NewsItem[]>;
	};
	/** Whether the core is a development build. */
	isDevCore(): Promise<boolean>;
	locale(): string;
	openModal(entry: ModalEntry): void;
	lastSeenVersion: Writable<string | null>;
	dismissed: Writable<Record<string, true>>;
	showReleaseNotes: Writable<boolean>;
	updateNotes: Writable<UpdateNotes | null>;
}

/** The release list of a news answer. */
export function releasesOf(news: NewsAnswer | null | undefined): NewsItem[] {
	if (Array.isArray(news?.releases)) return news.releases;
	return news?.release ? [news.release] : [];
}

const isNewer = (version: string | undefined, than: string | null | undefined) =>
	Boolean(version) && (!than || compareVersions(version, than) > 0);

export function createReleaseNotes(deps: ReleaseNotesDeps) {
	let checked = false;
	let settle: () => void = () => {};
	// Settles when the first check has finished; never before one ran, so a tour waiting on it waits for the notes.
	const releaseNotesChecked = new Promise<void>((resolve) => (settle = resolve));

	async function getInstalledVersion(): Promise<string> {
		if (!deps.native.isWindow) return deps.bundledVersion;
		return deps.native.appVersion();
	}

	async function getReleaseStage(): Promise<'unstable' | 'production'> {
		let channel = get(updateChannel) ?? '';
		if (!channel && deps.native.isWindow) channel = (await deps.native.getUpdateStatus()).channel ?? '';
		if (!channel && (await deps.isDevCore())) channel = 'unstable';
		return channel === 'unstable' ? 'unstable' : 'production';
	}

	async function fetchNews(version?: string): Promise<NewsAnswer | null> {
		const token = await deps.accessToken();
		if (!token) return null;
		const [wanted, stage] = await Promise.all([version ?? getInstalledVersion(), getReleaseStage()]);
		return deps.webApi.news(token, { version: wanted, stage, locale: deps.locale() });
	}

	async function loadChangelog(limit = 5): Promise<NewsItem[]> {
		try {
			const list = await deps.webApi.changelog({ stage: await getReleaseStage(), locale: deps.locale(), limit });
			return Array.isArray(list) ? list : [];
		} catch (error) {
			console.error('[news] changelog failed', error);
			return [];
		}
	}

	function openWhatsNew(meta: WhatsNewMeta): Promise<WhatsNewResponse | null> {
		return new Promise((resolve) =>
			deps.openModal({
				type: 'component',
				component: WHATS_NEW_MODAL,
				meta,
				response: (answer?: WhatsNewResponse | null) => resolve(answer ?? null)
			})
		);
	}

	async function runCheck(): Promise<void> {
		const news = await fetchNews();
		if (!news) return;
		if (!Array.isArray(news.announcements)) throw new Error('the news answer has no announcements');
		const release = news.release;
		const showRelease =
			Boolean(release?.version) && get(deps.showReleaseNotes) && isNewer(release?.version, get(deps.lastSeenVersion));
		const dismissed = get(deps.dismissed);
		const announcements = news.announcements.filter((item) => !(item.id && dismissed[item.id]));
		if (!showRelease && announcements.length === 0) return;
		const answer = await openWhatsNew({
			releases: showRelease ? releasesOf(news) : [],
			announcements,
			manual: false
		});
		if (showRelease) deps.lastSeenVersion.set(release!.version!);
		if (answer?.hideReleaseNotes) deps.showReleaseNotes.set(false);
		const ids = answer?.dismissed ?? [];
		if (ids.length) deps.dismissed.update((map) => ({ ...map, ...Object.fromEntries(ids.map((id) => [id, true])) }));
	}

	/** The start-up "what's new": the notes of a newly installed version and new announcements, once per page load. */
	async function checkReleaseNotes(): Promise<void> {
		if (checked) return;
		checked = true;
		try {
			await runCheck();
		} catch (error) {
			console.error('[news] start-up check failed', error);
		} finally {
			settle();
		}
	}

	/** Prepares the notes of an available update, when there are any newer than the running version. */
	async function showReleaseNotesFor(version: string): Promise<void> {
		if (get(deps.updateNotes)?.version === version) return;
		try {
			const installed = await getInstalledVersion();
			const news = await fetchNews(version);
			if (!news) return;
			const releases = releasesOf(news);
			if (!releases.some((item) => compareVersions(item.version, installed) > 0)) return;
			deps.updateNotes.set({ version, installed, releases });
		} catch (error) {
			console.error('[news] update notes failed', error);
		}
	}

	/** Shows the prepared notes; once seen, they are not shown again after the update. */
	async function openUpdateNotes(): Promise<void> {
		const notes = get(deps.updateNotes);
		if (!notes) return;
		const releases = notes.releases as NewsItem[];
		await openWhatsNew({ releases, announcements: [], manual: true, installed: notes.installed });
		const first = releases[0]?.version;
		if (isNewer(first, get(deps.lastSeenVersion))) deps.lastSeenVersion.set(first!);
	}

	return {
		releaseNotesChecked,
		getInstalledVersion,
		getReleaseStage,
		fetchNews,
		loadChangelog,
		openWhatsNew,
		checkReleaseNotes,
		showReleaseNotesFor,
		openUpdateNotes
	};
}

export type ReleaseNotes = ReturnType<typeof createReleaseNotes>;
