// The page's release notes, wired to the web API, the session and the native side.
import { getLocale } from '$lib/kit/i18n';
import { modalStore } from '$lib/kit/overlays';
import { STORAGE_KEYS, persistedStore } from '$lib/kit/utils/storage';
import { CoreApiConfig, SystemService } from '$lib/platform/core';
import { nativeBackend } from '$lib/platform/native';
import { getWebApi, type NewsAnswer, type NewsItem } from '$lib/platform/webapi';
import { getSessionService } from '$lib/features/session';
import { createReleaseNotes } from './releaseNotes';
import { updateNotes } from './state';

/** The newest release whose notes the user has seen. */
export const lastSeenVersion = persistedStore<string | null>(STORAGE_KEYS.local.whatsNewLastSeenVersion, null);
/** Announcements the user asked not to see again. */
export const dismissedAnnouncements = persistedStore<Record<string, true>>(STORAGE_KEYS.local.whatsNewDismissed, {});
/** Whether release notes are shown after updates. */
export const showReleaseNotes = persistedStore<boolean>(STORAGE_KEYS.local.whatsNewShowReleaseNotes, true);

export const releaseNotes = createReleaseNotes({
	get native() {
		return nativeBackend();
	},
	get bundledVersion() {
		return CoreApiConfig.VERSION;
	},
	accessToken: async () => (await getSessionService().currentSession())?.access_token ?? null,
	webApi: {
		news: (token, query) => getWebApi().news<NewsAnswer>(token, query),
		changelog: (query) => getWebApi().changelog<NewsItem[]>(query)
	},
	isDevCore: async () => Boolean((await SystemService.getSystemInfo()).core?.is_dev),
	locale: getLocale,
	openModal: (entry) => modalStore.trigger(entry),
	lastSeenVersion,
	dismissed: dismissedAnnouncements,
	showReleaseNotes,
	updateNotes
});

export const {
	releaseNotesChecked,
	getInstalledVersion,
	getReleaseStage,
	fetchNews,
	loadChangelog,
	openWhatsNew,
	checkReleaseNotes,
	showReleaseNotesFor,
	openUpdateNotes
} = releaseNotes;
