import type { Readable, Writable } from 'svelte/store';

/**
 * The general tab's switches that belong to other features: release notes and crash reports. Given to the page
 * from outside, since those features read this one's stores.
 */
export interface AppPreferences {
	showReleaseNotes: Writable<boolean>;
	errorReportingEnabled: Readable<boolean>;
	setErrorReportingEnabled(enabled: boolean): Promise<unknown>;
}
