// Test helper for what jsdom lacks. Web Animations (the transitions): each animation finishes on the next
// macrotask, so intros and outros complete as in a browser, only at once. ResizeObserver (the slider): never fires.
// CSS.escape (the kit's radio groups).
if (typeof Element !== 'undefined' && !Element.prototype.animate) {
	Element.prototype.animate = function animate() {
		const animation = {
			onfinish: null as null | (() => void),
			playState: 'running',
			currentTime: 0,
			cancel() {
				animation.playState = 'idle';
			},
			finished: Promise.resolve()
		};
		setTimeout(() => {
			if (animation.playState !== 'running') return;
			animation.playState = 'finished';
			animation.onfinish?.();
		}, 0);
		return animation as unknown as Animation;
	};
}
if (typeof window !== 'undefined' && !window.ResizeObserver) {
	window.ResizeObserver = class {
		observe() {}
		unobserve() {}
		disconnect() {}
	} as unknown as typeof ResizeObserver;
}
if (typeof window !== 'undefined' && !globalThis.CSS?.escape) {
	const escape = (value: string) => value.replace(/[^\w-]/g, (c) => `\\${c}`);
	globalThis.CSS = { ...(globalThis.CSS ?? {}), escape } as typeof CSS;
}
export {};
