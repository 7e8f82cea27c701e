import { writable, type Writable } from 'svelte/store';

export const STORAGE_PREFIX = 'corvane-ix.';

/** Every storage key of the UI, so that no two owners collide. */
export const STORAGE_KEYS = {
	local: {
		language: 'corvane-ix.language',
		disableUserAnalytics: 'corvane-ix.disableUserAnalytics',
		dismissedMigrationNotices: 'corvane-ix.dismissedMigrationNotices',
		ttsLanguageFilterByScope: 'corvane-ix.ttsLanguageFilterByScope',
		voiceMarks: 'corvane-ix.voiceMarks',
		sidebarWidth: 'corvane-ix.sidebarWidth',
		sidebarCompact: 'corvane-ix.sidebarCompact',
		theme: 'corvane-ix.theme',
		colorMode: 'corvane-ix.colorMode',
		whatsNewLastSeenVersion: 'corvane-ix.whatsNew.lastSeenVersion',
		whatsNewDismissed: 'corvane-ix.whatsNew.dismissed',
		whatsNewShowReleaseNotes: 'corvane-ix.whatsNew.showReleaseNotes',
		spokenLanguage: 'corvane-ix.spokenLanguage',
		regionConfigured: 'corvane-ix.regionConfigured',
		pendingTour: 'corvane-ix.pendingTour',
		deviceToken: 'corvane.device_token',
		hiddenSkills: 'corvane-hidden-skills'
	},
	session: {
		terminal: 'terminal',
		focusedCorvane: 'focusedCorvane',
		firstStartSetup: 'corvane-ix.firstStartSetup'
	}
} as const;

export type StorageKind = 'localStorage' | 'sessionStorage';

/** The page's storage of that kind, or null where it is missing or disabled (reading it may throw). */
export function getStorage(kind: StorageKind): Storage | null {
	try {
		return (globalThis as unknown as Record<StorageKind, Storage | undefined>)[kind] ?? null;
	} catch {
		return null;
	}
}

export type StoredValue = { found: false } | { found: true; value: unknown };

/** The key's JSON; no text, text that is not JSON or a failing read count as nothing stored. */
export function readStored(storage: Storage, key: string): StoredValue {
	let text: string | null;
	try {
		text = storage.getItem(key);
	} catch {
		return { found: false };
	}
	if (text === null) return { found: false };
	try {
		return { found: true, value: JSON.parse(text) };
	} catch {
		return { found: false };
	}
}

function isQuotaError(error: unknown): boolean {
	return (
		error instanceof DOMException &&
		(error.name === 'QuotaExceededError' || error.name === 'NS_ERROR_DOM_QUOTA_REACHED' || error.code === 22)
	);
}

export interface StoreOptions<T> {
	perFrame?: boolean;
	serialise?: (value: T) => string;
}

// Idle time after the frame where the page has it, so that the write never delays what the frame shows.
const IDLE_TIMEOUT_MS = 500;
const afterFrame = (run: () => void) =>
	typeof requestIdleCallback === 'function'
		? requestIdleCallback(run, { timeout: IDLE_TIMEOUT_MS })
		: requestAnimationFrame(run);

/** Runs the returned trigger's work once after the next frame however often it fires, and at once on `pagehide`. */
function oncePerFrame(work: () => void): () => void {
	let pending = false;
	const flush = () => {
		if (!pending) return;
		pending = false;
		work();
	};
	globalThis.addEventListener?.('pagehide', flush);
	return () => {
		if (pending) return;
		pending = true;
		afterFrame(flush);
	};
}

/**
 * A writable store that writes every value, the first included, back to the key as JSON. A full storage drops
 * the key and the value lives on in memory; any other storage error reaches the caller of set. With `perFrame`
 * only the newest value of a frame is written (and the pending one when the page goes away), so a burst of
 * changes to a large value costs one serialisation; its errors then reach no caller. `serialise` gives the text
 * written (JSON of the whole value by default).
 */
export function storedWritable<T>(
	storage: Storage | null,
	key: string,
	initial: T,
	{ perFrame = false, serialise = (value: T) => JSON.stringify(value) }: StoreOptions<T> = {}
): Writable<T> {
	const store = writable<T>(initial);
	if (!storage) return store;
	let latest = initial;
	const write = () => {
		try {
			storage.setItem(key, serialise(latest));
		} catch (error) {
			if (!isQuotaError(error)) throw error;
			storage.removeItem(key);
		}
	};
	const schedule = perFrame ? oncePerFrame(write) : write;
	store.subscribe((value) => {
		latest = value;
		schedule();
	});
	return store;
}

/** A store kept in local storage under the full key; a stored null stays null, unreadable text gives the default. */
export function persistedStore<T>(key: string, defaultValue: T): Writable<T> {
	const storage = getStorage('localStorage');
	if (!storage) return writable<T>(defaultValue);
	const stored = readStored(storage, key);
	return storedWritable(storage, key, stored.found ? (stored.value as T) : defaultValue);
}

/** A store kept in session storage; a stored value that is false-like or unreadable gives the default. */
export function sessionStore<T>(key: string, defaultValue: T, options: StoreOptions<T> = {}): Writable<T> {
	const storage = getStorage('sessionStorage');
	const stored = storage ? readStored(storage, key) : { found: false as const };
	const initial = stored.found && stored.value ? (stored.value as T) : defaultValue;
	return storedWritable(storage, key, initial, options);
}
