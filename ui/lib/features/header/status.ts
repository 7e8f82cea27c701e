import { coreStateLabelKey } from '$lib/platform/connection';

export interface StatusInputs {
	path: string;
	coreState: string;
	coreMessage: string | null;
	coreProgress: number | null;
	updateStatus: string | null;
	updateProgress: number | null;
	condensing: ReadonlySet<string>;
}

/** What the header's middle shows: a text and, unless indeterminate, a percentage. */
export interface HeaderStatus {
	text: string;
	progress?: number;
}

const percent = (fraction: number | null) => (fraction === null ? undefined : fraction * 100);

/**
 * What the UI waits for, most important first: the core starting (the start page shows that itself), an update
 * being installed, a conversation being summarised.
 */
export function headerStatus(
	inputs: StatusInputs,
	texts: { label(key: string): string; condensing(): string }
): HeaderStatus | null {
	if (inputs.coreState !== 'ready' && inputs.path !== '/')
		return {
			text: inputs.coreMessage || texts.label(coreStateLabelKey(inputs.coreState)),
			progress: percent(inputs.coreProgress)
		};
	if (inputs.updateStatus) return { text: inputs.updateStatus, progress: percent(inputs.updateProgress) };
	if (inputs.condensing.size > 0) return { text: texts.condensing() };
	return null;
}
