// Updates of the application: what the native updater reports, the install, the about and changelog panels, and
// the release notes of new versions.
export * from './state';
export { mountUpdateListeners, installUpdate, checkForUpdate, type UpdateNative } from './updater';
export { compareVersions } from './versions';
export { releasesOf, WHATS_NEW_MODAL, type WhatsNewMeta, type WhatsNewResponse } from './releaseNotes';
export {
	lastSeenVersion,
	dismissedAnnouncements,
	showReleaseNotes,
	releaseNotesChecked,
	getInstalledVersion,
	getReleaseStage,
	fetchNews,
	loadChangelog,
	openWhatsNew,
	checkReleaseNotes,
	showReleaseNotesFor,
	openUpdateNotes
} from './notes';
export { default as UpdateToast } from './UpdateToast.svelte';
export { default as WhatsNewModal } from './WhatsNewModal.svelte';
export { default as ReleaseCardHeader } from './ReleaseCardHeader.svelte';
export { default as AboutPanel } from './AboutPanel.svelte';
export { default as ChangelogPanel } from './ChangelogPanel.svelte';
