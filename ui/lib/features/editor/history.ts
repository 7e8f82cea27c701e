// A Corvane's conversation in the chat terminal: the warning after a model change and clearing it.
import type { TerminalEntry } from '$lib/features/workspace';

/** Provider and model of a Corvane, as the history warning compares them. */
export const historyKey = (name: string | undefined, provider: string, model: string) =>
	name ? `${provider}:${model}` : undefined;

/**
 * The key the warning compares against: taken anew whenever another Corvane is shown, and while empty.
 * `settle` makes the current key the baseline (after the history was cleared).
 */
export function createHistoryBaseline() {
	let corvane: string | undefined;
	let baseline: string | undefined;
	return {
		see(name: string | undefined, key: string | undefined): string | undefined {
			if (name !== corvane) {
				corvane = name;
				baseline = key;
			} else if (!baseline) baseline = key;
			return baseline;
		},
		settle(key: string | undefined) {
			baseline = key;
		}
	};
}

const ownsLine = (entry: TerminalEntry, name: string) => entry.corvaneName === name || entry.sourceName === name;

export function historyWarningShown(
	baseline: string | undefined,
	key: string | undefined,
	entries: readonly TerminalEntry[],
	name: string
): boolean {
	return Boolean(baseline && key && baseline !== key && entries.some((entry) => ownsLine(entry, name)));
}

/**
 * The terminal without a Corvane's conversation. Walking from the newest line back, a line of the Corvane opens
 * its block; the lines of others that are no Corvane's (the user's questions, its tools) stay in it, and the
 * next line of another Corvane closes it. Lines without a sender follow the block they are in.
 */
export function withoutConversation(entries: readonly TerminalEntry[], name: string): TerminalEntry[] {
	const kept: TerminalEntry[] = [];
	let inBlock = false;
	for (let i = entries.length - 1; i >= 0; i--) {
		const entry = entries[i];
		if (entry.sourceName) inBlock = entry.sourceName === name || (inBlock && entry.source !== 'corvane');
		if (!inBlock) kept.push(entry);
	}
	return kept.reverse();
}
