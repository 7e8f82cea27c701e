import { writable } from 'svelte/store';

/** What the running download has moved so far (the last progress event). */
export interface UpdateTransfer {
	downloaded: number | null;
	total: number | null;
	bytesPerSecond: number | null;
}

/** Release notes prepared for an available update. */
export interface UpdateNotes {
	/** The available update the notes were fetched for. */
	version: string;
	/** The running version at that time. */
	installed: string;
	releases: unknown[];
}

/** "production" or "unstable", as the native side resolved it. */
export const updateChannel = writable<string | null>(null);
/** The version of an available update; once known it stays for the page load. */
export const updateAvailable = writable<string | null>(null);
/** The text of the running install phase, or null while no install runs. */
export const updateStatus = writable<string | null>(null);
/** The download fraction from 0 to 1, or null when none is known. */
export const updateProgress = writable<number | null>(null);
export const updateTransfer = writable<UpdateTransfer | null>(null);
export const updateNotes = writable<UpdateNotes | null>(null);
