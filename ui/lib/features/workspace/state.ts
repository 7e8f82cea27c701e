import { writable, type Writable } from 'svelte/store';
import type { ConfigDir, CorvaneConfig } from '$lib/platform/core/records/configuration';
import { STORAGE_KEYS, persistedStore, sessionStore } from '$lib/kit/utils/storage';

/** One line of the chat terminal, built from a core "log" message. */
export interface TerminalEntry {
	message: string;
	logType: string;
	source: string;
	sourceName?: string;
	skillName?: string;
	additional_data: Record<string, unknown>;
	corvaneName?: string;
	benchmark_result?: unknown;
	token_usage?: unknown;
}

export interface AudioState {
	isPlaying: boolean;
	isRecording: boolean;
	playingCorvane: string;
	recordingCorvane: string;
	isMuted: boolean;
}

export interface TokenUsage {
	prompt: number;
	completion: number;
	history: number;
	summary: number;
}

export const TERMINAL_LIMIT = 500;

/** Keeps only the newest entries on every change, so the session copy cannot outgrow its cap. */
function capped<T>(store: Writable<T[]>, limit: number): Writable<T[]> {
	const cut = (list: T[]) => (list.length > limit ? list.slice(-limit) : list);
	return {
		subscribe: store.subscribe,
		set: (list) => store.set(cut(list)),
		update: (fn) => store.update((list) => cut(fn(list)))
	};
}

/**
 * A line as the session copy keeps it: without inline images (attachments, screen captures). A few of those
 * outgrow the storage, which then drops the whole copy, and writing them again and again costs more than the lines.
 */
function storedEntry(entry: TerminalEntry): TerminalEntry {
	const data = entry.additional_data;
	if (!data || (data.images === undefined && data.image_base64 === undefined)) return entry;
	const { images: _images, image_base64: _capture, ...rest } = data;
	return { ...entry, additional_data: rest };
}

// Lines never change once pushed: each is turned into JSON once, not at every write of the copy.
const storedJson = new WeakMap<TerminalEntry, string>();

function storedTerminal(entries: TerminalEntry[]): string {
	const parts = entries.map((entry) => {
		let json = storedJson.get(entry);
		if (json === undefined) {
			json = JSON.stringify(storedEntry(entry));
			storedJson.set(entry, json);
		}
		return json;
	});
	return `[${parts.join(',')}]`;
}

// Lines come in bursts and the copy holds up to 500 of them: written once a frame, not once a line.
export const terminalMessages = capped(
	sessionStore<TerminalEntry[]>(STORAGE_KEYS.session.terminal, [], { perFrame: true, serialise: storedTerminal }),
	TERMINAL_LIMIT
);
export const focusedCorvane = sessionStore<string | null>(STORAGE_KEYS.session.focusedCorvane, null);

export const audio = writable<AudioState>({
	isPlaying: false,
	isRecording: false,
	playingCorvane: '',
	recordingCorvane: '',
	isMuted: true
});
export const isProcessingInput = writable<boolean>(false);
export const condensingCorvanes = writable<Set<string>>(new Set());
export const corvaneSummaries = writable<Record<string, string>>({});
export const corvaneTokenUsage = writable<Record<string, TokenUsage>>({});
export const showTokenCount = writable<boolean>(false);
export const corvaneThinking = writable<Set<string>>(new Set());
export const unreadCounts = writable<Record<string, number>>({});
export const currentConfigDir = writable<ConfigDir | null>(null);
export const isFileDragOver = writable<boolean>(false);
/** The `corvanes` map of the configuration the configuration layout loaded; its owners replace the entries they change. */
export const corvanesConfigsStore = writable<Record<string, CorvaneConfig> | null>(null);
/** The configuration being loaded (or made by duplication), or null. */
export const loadingConfigStore = writable<string | null>(null);

export const sidebarWidth = persistedStore<number>(STORAGE_KEYS.local.sidebarWidth, 200);
export const sidebarCompact = persistedStore<boolean>(STORAGE_KEYS.local.sidebarCompact, false);
