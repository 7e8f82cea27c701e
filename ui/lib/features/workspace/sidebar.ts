// The configuration sidebar's width: dragged, collapsed to icons, and collapsed by itself on a narrow window.
import { get, type Writable } from 'svelte/store';

export const SIDEBAR = {
	compactWidth: 76,
	collapseBelow: 120,
	minWidth: 160,
	maxWidth: 400,
	animationMs: 150,
	narrowQuery: '(max-width: 768px)'
} as const;

export interface SidebarStores {
	width: Writable<number>;
	compact: Writable<boolean>;
}

export function createSidebarGeometry({ width, compact }: SidebarStores) {
	let remembered = Math.max(SIDEBAR.minWidth, get(width));
	let narrow = false;
	// A hand-made expansion on a narrow window: the query change that may follow it must not undo it.
	let ignoreNextQueryChange = false;
	let dragStart: number | null = null;

	const remember = () => {
		remembered = Math.max(SIDEBAR.minWidth, get(width));
	};
	const collapse = () => {
		remember();
		compact.set(true);
	};
	const expand = (byHand: boolean) => {
		compact.set(false);
		width.set(remembered);
		if (byHand && narrow) ignoreNextQueryChange = true;
	};

	return {
		displayedWidth: (isCompact: boolean, current: number) => (isCompact ? SIDEBAR.compactWidth : current),
		mount(isNarrow: boolean) {
			narrow = isNarrow;
			if (narrow) collapse();
		},
		queryChanged(isNarrow: boolean) {
			narrow = isNarrow;
			if (ignoreNextQueryChange) {
				ignoreNextQueryChange = false;
				return;
			}
			if (narrow && !get(compact)) collapse();
			else if (!narrow && get(compact)) expand(false);
		},
		toggle() {
			if (get(compact)) expand(true);
			else collapse();
		},
		startDrag(startWidth: number) {
			dragStart = startWidth;
		},
		get dragging() {
			return dragStart !== null;
		},
		drag(dx: number) {
			if (dragStart === null) return;
			const next = dragStart + dx;
			if (next < SIDEBAR.collapseBelow) {
				if (!get(compact)) collapse();
				return;
			}
			const clamped = Math.min(SIDEBAR.maxWidth, Math.max(SIDEBAR.minWidth, next));
			if (get(compact)) {
				compact.set(false);
				if (narrow) ignoreNextQueryChange = true;
			}
			width.set(clamped);
			remembered = clamped;
		},
		endDrag() {
			dragStart = null;
		}
	};
}

/** The unread badge's text, or null: it shows only while some Corvane is focused (the chat shows one). */
export function unreadBadge(count: number, someFocused: boolean): string | null {
	if (!someFocused || !(count > 0)) return null;
	return count > 99 ? '99+' : String(count);
}
