export interface Box {
	left: number;
	top: number;
	right: number;
	bottom: number;
}

export interface Size {
	width: number;
	height: number;
}

export interface TourPlacement {
	/** The backdrop's clip path: the whole window but the element's rectangle. */
	clipPath: string;
	popup: { left: number; top: number };
}

/**
 * Where the backdrop's hole and the popup go for a marked element: the popup right of it, left, below or above,
 * whichever of the places it fits has the most room (the earlier on a tie; when it fits nowhere, the most room of
 * all), then kept inside the window.
 */
export function placeTour(element: Box, popup: Size, viewport: Size): TourPlacement {
	const { left: L, top: T, right: R, bottom: B } = element;
	const { width: W, height: H } = viewport;
	const { width: w, height: h } = popup;
	const middle = (T + B - h) / 2;
	const centre = (L + R - w) / 2;
	const candidates = [
		{ needs: w, has: W - R, left: R, top: middle },
		{ needs: w, has: L, left: L - w, top: middle },
		{ needs: h, has: H - B, left: centre, top: B },
		{ needs: h, has: T, left: centre, top: T - h }
	];
	const fitting = candidates.filter((c) => c.has >= c.needs);
	const pool = fitting.length > 0 ? fitting : candidates;
	const best = pool.reduce((chosen, c) => (c.has > chosen.has ? c : chosen));
	const clamp = (value: number, max: number) => Math.min(Math.max(value, 0), Math.max(max, 0));

	const points: [number, number][] = [
		[0, 0],
		[0, H],
		[L, H],
		[L, T],
		[R, T],
		[R, B],
		[L, B],
		[L, H],
		[W, H],
		[W, 0]
	];
	return {
		clipPath: `polygon(${points.map(([x, y]) => `${x}px ${y}px`).join(', ')})`,
		popup: { left: clamp(best.left, W - w), top: clamp(best.top, H - h) }
	};
}
