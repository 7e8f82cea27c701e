import type { Writable } from 'svelte/store';

/**
 * Counts nested drag enters and leaves so that `isOver` stays true while files are over any part of the document
 * and ends at the last leave or the drop. Answers the function that removes the listeners.
 */
export function trackFileDrag(target: EventTarget, isOver: Writable<boolean>): () => void {
	let depth = 0;
	const enter = (event: Event) => {
		const types = (event as DragEvent).dataTransfer?.types;
		if (!types || !Array.from(types).includes('Files')) return;
		depth += 1;
		isOver.set(true);
	};
	const leave = () => {
		depth -= 1;
		if (depth <= 0) {
			depth = 0;
			isOver.set(false);
		}
	};
	const drop = () => {
		depth = 0;
		isOver.set(false);
	};
	target.addEventListener('dragenter', enter);
	target.addEventListener('dragleave', leave);
	target.addEventListener('drop', drop);
	return () => {
		target.removeEventListener('dragenter', enter);
		target.removeEventListener('dragleave', leave);
		target.removeEventListener('drop', drop);
	};
}

function takesText(target: EventTarget | null): boolean {
	if (!(target instanceof HTMLElement)) return false;
	if (target instanceof HTMLTextAreaElement) return true;
	if (target instanceof HTMLInputElement) return !target.readOnly && !target.disabled;
	return target.isContentEditable;
}

/** Backspace outside a field must not act on the page (some web views navigate back on it). */
export function guardBackspace(target: EventTarget): () => void {
	const keydown = (event: Event) => {
		const key = event as KeyboardEvent;
		if (key.key === 'Backspace' && !takesText(key.target)) key.preventDefault();
	};
	target.addEventListener('keydown', keydown, { capture: true });
	return () => target.removeEventListener('keydown', keydown, { capture: true });
}
