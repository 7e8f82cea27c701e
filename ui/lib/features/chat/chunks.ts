// The terminal's lines in runs of a fixed number, by arrival. A push then touches only the newest run and the
// 500 cap only the oldest, so the work of a new line does not grow with the lines above it.
import type { TerminalEntry } from '$lib/features/workspace';

const CHUNK_SIZE = 10;

export interface LineChunk {
	id: number;
	entries: TerminalEntry[];
	/** The line before the run's first one, which its rule and spacing depend on. */
	previous: TerminalEntry | undefined;
}

const sameLines = (a: readonly TerminalEntry[], b: readonly TerminalEntry[]) =>
	a.length === b.length && a.every((entry, i) => entry === b[i]);

/**
 * A function from the lines to their runs; a run whose lines and previous line are unchanged since the last call
 * is answered as the same object. Lines only ever join at the end, so a run is fixed by the arrival of its lines.
 */
export function lineChunker(size = CHUNK_SIZE): (lines: readonly TerminalEntry[]) => LineChunk[] {
	const arrival = new WeakMap<TerminalEntry, number>();
	let next = 0;
	let last = new Map<number, LineChunk>();
	return (lines) => {
		const runs: { id: number; entries: TerminalEntry[] }[] = [];
		for (const entry of lines) {
			let seq = arrival.get(entry);
			if (seq === undefined) {
				seq = next++;
				arrival.set(entry, seq);
			}
			const id = Math.floor(seq / size);
			if (runs.at(-1)?.id === id) runs.at(-1)!.entries.push(entry);
			else runs.push({ id, entries: [entry] });
		}
		const chunks: LineChunk[] = [];
		const kept = new Map<number, LineChunk>();
		let previous: TerminalEntry | undefined;
		for (const run of runs) {
			const before = last.get(run.id);
			const chunk =
				before && before.previous === previous && sameLines(before.entries, run.entries)
					? before
					: { ...run, previous };
			chunks.push(chunk);
			kept.set(chunk.id, chunk);
			previous = run.entries.at(-1);
		}
		last = kept;
		return chunks;
	};
}
