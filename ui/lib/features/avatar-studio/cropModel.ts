/** The crop dialog's geometry: a fixed frame in the middle of a square viewport, the picture free beneath it. */
export const VIEWPORT = 384;
export const FRAME = 288;
export const ZOOM_MIN = 0.1;
export const ZOOM_MAX = 5;
export const ZOOM_STEP = 0.01;

export interface Size {
	width: number;
	height: number;
}
/** A rectangle in source pixels. */
export interface Rect {
	x: number;
	y: number;
	width: number;
	height: number;
}

/** The picture at zoom 1: its longer side fills the viewport. */
export function displayedSize({ width, height }: Size): Size {
	if (width <= 0 || height <= 0) return { width: 0, height: 0 };
	const ratio = width / height;
	return ratio >= 1 ? { width: VIEWPORT, height: VIEWPORT / ratio } : { width: VIEWPORT * ratio, height: VIEWPORT };
}

/** Zoom that shows the whole picture inside the frame (`fit`) or covers the frame with it (`fill`); null without a size. */
export function frameZoom(size: Size, kind: 'fit' | 'fill'): number | null {
	const shown = displayedSize(size);
	if (shown.width === 0) return null;
	const across = FRAME / shown.width;
	const down = FRAME / shown.height;
	return kind === 'fit' ? Math.min(across, down) : Math.max(across, down);
}

export function clampZoom(zoom: number): number {
	return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom));
}
