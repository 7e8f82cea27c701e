import { tick } from 'svelte';

/** Content above an anchor may still be loading when a tab opens, so the scroll is repeated. */
export const ANCHOR_RETRIES_MS = [300, 800] as const;

/**
 * Scrolls the element whose id is the page's fragment to the top of its scroll area, when the fragment is one of
 * the tab's anchors: after the next render, then again after 300 and 800 ms. Answers a function that stops it.
 */
export function scrollToAnchor(hash: string, anchors: readonly string[], root: Document = document): () => void {
	const id = hash.replace(/^#/, '');
	if (!anchors.includes(id)) return () => {};
	let stopped = false;
	const scroll = () => {
		if (!stopped) root.getElementById(id)?.scrollIntoView({ block: 'start' });
	};
	void tick().then(scroll);
	const timers = ANCHOR_RETRIES_MS.map((ms) => setTimeout(scroll, ms));
	return () => {
		stopped = true;
		timers.forEach(clearTimeout);
	};
}
