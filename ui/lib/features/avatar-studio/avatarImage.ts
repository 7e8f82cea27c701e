import { resolveCoreUrl } from '$lib/platform/core';
import type { Rect } from './cropModel';

export const OUTPUT_SIZE = 512;

export interface PictureLike {
	crossOrigin: string | null;
	src: string;
	naturalWidth: number;
	naturalHeight: number;
	onload: (() => void) | null;
	onerror: (() => void) | null;
}
interface ContextLike {
	imageSmoothingEnabled: boolean;
	imageSmoothingQuality: string;
	drawImage(
		image: unknown,
		sx: number,
		sy: number,
		sw: number,
		sh: number,
		dx: number,
		dy: number,
		dw: number,
		dh: number
	): void;
}
export interface CanvasLike {
	width: number;
	height: number;
	getContext(kind: '2d'): ContextLike | null;
	toDataURL(type: string): string;
}
export interface ImageMakers {
	createImage: () => PictureLike;
	createCanvas: () => CanvasLike;
	now: () => number;
}

const browserMakers: ImageMakers = {
	createImage: () => new Image() as unknown as PictureLike,
	createCanvas: () => document.createElement('canvas') as unknown as CanvasLike,
	now: Date.now
};

/** A variant's address as the browser can load it; relative ones live on the core. */
export const resolveVariantUrl = (url: string): string => resolveCoreUrl(url);

const isHttp = (src: string) => src.startsWith('http:') || src.startsWith('https:');

/** The address with one more query parameter, before any fragment. */
export function withParam(src: string, name: string, value: number): string {
	const hash = src.indexOf('#');
	const base = hash < 0 ? src : src.slice(0, hash);
	const rest = hash < 0 ? '' : src.slice(hash);
	return `${base}${base.includes('?') ? '&' : '?'}${name}=${value}${rest}`;
}

function loadOnce(src: string, makers: ImageMakers): Promise<PictureLike> {
	return new Promise((resolve, reject) => {
		const image = makers.createImage();
		image.crossOrigin = 'anonymous';
		image.onload = () => resolve(image);
		image.onerror = () => reject(new Error(`Could not load ${src}`));
		image.src = src;
	});
}

/** Loads a picture for the canvas; a failed http(s) load gets one more try past any cached answer without CORS headers. */
export async function loadPicture(src: string, makers: ImageMakers = browserMakers): Promise<PictureLike> {
	try {
		return await loadOnce(src, makers);
	} catch (error) {
		if (!isHttp(src)) throw error;
		return loadOnce(withParam(src, 'canvas', makers.now()), makers);
	}
}

/** The next source for a picture element that failed, or null when it already had its one retry. */
export function retrySource(src: string, tried: boolean, now: number = Date.now()): string | null {
	return !tried && isHttp(src) ? withParam(src, 'retry', now) : null;
}

/** Picture elements retry a failed http(s) source once. */
export function retryOnce(node: HTMLImageElement): { destroy(): void } {
	let tried = false;
	const onError = () => {
		const next = retrySource(node.src, tried);
		tried = true;
		if (next) node.src = next;
	};
	node.addEventListener('error', onError);
	return { destroy: () => node.removeEventListener('error', onError) };
}

export function renderSquare(image: PictureLike, rect: Rect, makers: ImageMakers = browserMakers): string {
	const canvas = makers.createCanvas();
	canvas.width = OUTPUT_SIZE;
	canvas.height = OUTPUT_SIZE;
	const context = canvas.getContext('2d');
	if (!context) throw new Error('Canvas is not available');
	context.imageSmoothingEnabled = true;
	context.imageSmoothingQuality = 'high';
	context.drawImage(image, rect.x, rect.y, rect.width, rect.height, 0, 0, OUTPUT_SIZE, OUTPUT_SIZE);
	return canvas.toDataURL('image/png');
}

export function centreSquare(width: number, height: number): Rect {
	const side = Math.min(width, height);
	return { x: (width - side) / 2, y: (height - side) / 2, width: side, height: side };
}

/** The picture's centred square as a 512 × 512 PNG data URL. */
export async function squareCentreCrop(src: string, makers: ImageMakers = browserMakers): Promise<string> {
	const image = await loadPicture(src, makers);
	return renderSquare(image, centreSquare(image.naturalWidth, image.naturalHeight), makers);
}

/** A picture's natural size; one that does not load has none. */
export async function naturalSize(src: string, makers: ImageMakers = browserMakers) {
	try {
		const image = await loadPicture(src, makers);
		return { width: image.naturalWidth, height: image.naturalHeight };
	} catch {
		return { width: 0, height: 0 };
	}
}
