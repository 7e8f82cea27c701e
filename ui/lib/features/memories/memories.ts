// What the core remembers of a Corvane's conversations, as the memory editor reads, filters and shows it.
import type { MemoryEntry, MemoryEntryType } from '$lib/platform/core/records/conversation';

export const MEMORY_TYPES: MemoryEntryType[] = ['fact', 'open', 'done', 'episode'];

/** Types the UI does not know are sessions. */
export const memoryType = (entry: MemoryEntry): MemoryEntryType =>
	(MEMORY_TYPES as string[]).includes(entry.entry_type) ? (entry.entry_type as MemoryEntryType) : 'episode';

export function filterMemories(entries: MemoryEntry[], types: MemoryEntryType[], search: string): MemoryEntry[] {
	const needle = search.trim().toLowerCase();
	return entries.filter(
		(entry) =>
			(types.length === 0 || types.includes(memoryType(entry))) &&
			(!needle || entry.content.toLowerCase().includes(needle))
	);
}

/** The creation time (seconds since 1970) as local date and time. */
export const createdText = (seconds: number, locale?: string) =>
	new Date(seconds * 1000).toLocaleString(locale, {
		year: 'numeric',
		month: 'short',
		day: 'numeric',
		hour: '2-digit',
		minute: '2-digit'
	});

export interface MemoryReads {
	read(): Promise<MemoryEntry[] | null | undefined>;
	wait(ms: number): Promise<void>;
	/** False once the editor shows another Corvane: its answers and retries are dropped. */
	current(): boolean;
}

export const MEMORY_RETRY_MS = 500;
export const MEMORY_RETRIES = 2;

/**
 * A Corvane's store may still be being made when its editor opens, so an empty answer is asked again twice, half
 * a second apart. A failed read counts as empty. Answers null when the Corvane is no longer the one shown.
 */
export async function readMemories(reads: MemoryReads): Promise<MemoryEntry[] | null> {
	for (let attempt = 0; ; attempt++) {
		let entries: MemoryEntry[] = [];
		try {
			entries = (await reads.read()) ?? [];
		} catch {
			entries = [];
		}
		if (!reads.current()) return null;
		if (entries.length > 0 || attempt >= MEMORY_RETRIES) return entries;
		await reads.wait(MEMORY_RETRY_MS);
		if (!reads.current()) return null;
	}
}
