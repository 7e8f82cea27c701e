// The warning after a model change while a Corvane's conversation is in the chat terminal.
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
