// The editor's small rules: which section a link opens, the token limits, the restore check, the avatar drop
// zone, the delete phrase and what a failed "Enhance with AI" says.
import { editorSections, resolveSection, type EditorSectionId } from '$lib/features/bindings';
import { m } from '$lib/kit/i18n';
import { estimateTokens } from '$lib/kit/utils';
import { ApiError } from '$lib/platform/core';

/** The section a "?tab=" value opens: an id or alias in any case, else the first one. */
export function resolveTab(tab: string | null | undefined): EditorSectionId {
	return resolveSection(editorSections, tab ?? '')?.id ?? editorSections[0].id;
}

export const TOKEN_LIMIT = 2048;

/** The token count the limits use: the estimate with a margin, rounded up. */
export const tokenEstimate = (text: string | null | undefined) => Math.ceil(estimateTokens(text) * 1.15);

/**
 * The backstory may not grow past the limit while typing: an input that does goes back to the last text that was
 * within it (the loaded text until one was).
 */
export function createBackstoryLimit(initial: string) {
	let accepted = initial;
	return {
		input(text: string): string {
			if (tokenEstimate(text) > TOKEN_LIMIT) return accepted;
			accepted = text;
			return text;
		},
		reset(text: string) {
			accepted = text;
		}
	};
}

/**
 * Asks whether a Corvane can go back to its defaults. Only the latest ask counts: an older answer (or failure)
 * gives undefined. A failure counts as "no".
 */
export function createRestoreCheck(ask: () => PromiseLike<unknown>) {
	let latest = 0;
	return async function check(possible: boolean): Promise<boolean | undefined> {
		const mine = ++latest;
		if (!possible) return false;
		let answer = false;
		try {
			answer = Boolean(await ask());
		} catch {
			answer = false;
		}
		return mine === latest ? answer : undefined;
	};
}

/** Counts drag-enter and drag-leave over the drop zone; leaving more often than entering stays at 0. */
export function createDragCounter() {
	let count = 0;
	return {
		enter: () => (count += 1),
		leave: () => (count = Math.max(0, count - 1)),
		reset: () => (count = 0),
		get count() {
			return count;
		}
	};
}

const AVATAR_TYPES = ['image/png', 'image/jpeg'];

/** The first PNG or JPEG of a drop. */
export function firstAvatarFile(files: Iterable<File> | null | undefined): File | undefined {
	for (const file of files ?? []) if (AVATAR_TYPES.includes(file.type)) return file;
	return undefined;
}

/** Only the exact phrase deletes. */
export const deletePhraseMatches = (answer: string, name: string) => answer === `kill ${name}`;

/** The core's `detail` for the failures it explains, else the general text. */
export function enhanceErrorText(error: unknown): string {
	if (error instanceof ApiError && [400, 500, 503].includes(error.status)) {
		const detail = (error.body as { detail?: unknown } | null)?.detail;
		if (typeof detail === 'string' && detail) return detail;
	}
	return m.enhance_backstory_failed();
}

/** A change summary as the dialog shows it: a list becomes one "- item" line each. */
export function summaryText(summary: unknown): string {
	if (Array.isArray(summary)) return summary.map((item) => `- ${String(item)}`).join('\n');
	return typeof summary === 'string' ? summary : '';
}
