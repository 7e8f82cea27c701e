// The content area's three soft glows, drawn once into a bitmap of the area's size. As CSS gradients, the window's
// software renderer (it composites nothing on the GPU) worked out every glow for every pixel of every repaint, and a
// chat that scrolls as lines arrive repaints the whole area each frame; a bitmap is only copied. The stylesheet's
// gradients show the same until the bitmap is there, and wherever the page cannot draw one.

interface Glow {
	/** Centre, as fractions of the width and height. */
	x: number;
	y: number;
	color: string;
	alpha: number;
	/** Where it has faded out, as a fraction of the distance from the centre to the farthest corner. */
	reach: number;
}

const GLOWS: readonly Omit<Glow, 'color'>[] = [
	{ x: 0.08, y: 0.12, alpha: 0.22, reach: 0.4 },
	{ x: 0.2, y: 0.04, alpha: 0.14, reach: 0.35 },
	{ x: 1, y: 0.85, alpha: 0.08, reach: 0.45 }
];
const COLORS = ['--color-primary-500', '--color-success-500', '--color-secondary-500'];

function drawGlows(width: number, height: number, glows: readonly Glow[]): HTMLCanvasElement | null {
	const canvas = document.createElement('canvas');
	canvas.width = width;
	canvas.height = height;
	const target = canvas.getContext('2d');
	const layer = document.createElement('canvas');
	layer.width = width;
	layer.height = height;
	const ink = layer.getContext('2d');
	if (!target || !ink) return null;
	for (const glow of glows) {
		const cx = glow.x * width;
		const cy = glow.y * height;
		const farthest = Math.max(
			Math.hypot(cx, cy),
			Math.hypot(width - cx, cy),
			Math.hypot(cx, height - cy),
			Math.hypot(width - cx, height - cy)
		);
		const radius = farthest * glow.reach;
		// The fade is drawn in one colour and then tinted, so it never passes through the black of "transparent".
		const fade = ink.createRadialGradient(cx, cy, 0, cx, cy, radius);
		fade.addColorStop(0, 'rgb(0 0 0 / 1)');
		fade.addColorStop(1, 'rgb(0 0 0 / 0)');
		ink.globalCompositeOperation = 'copy';
		ink.fillStyle = fade;
		ink.fillRect(0, 0, width, height);
		ink.globalCompositeOperation = 'source-in';
		ink.fillStyle = glow.color;
		ink.fillRect(0, 0, width, height);
		target.globalAlpha = glow.alpha;
		target.drawImage(layer, 0, 0);
	}
	return canvas;
}

/** Paints the glows of `node` as a bitmap background, drawn again when it changes size or the theme changes. */
export function glowSurface(node: HTMLElement): () => void {
	let url = '';
	let frame = 0;
	let drawn = '';
	let disposed = false;
	const redraw = () => {
		frame = 0;
		const width = node.clientWidth;
		const height = node.clientHeight;
		const style = getComputedStyle(node);
		const colors = COLORS.map((name) => style.getPropertyValue(name).trim());
		const key = `${width}x${height} ${colors.join(' ')}`;
		if (!width || !height || colors.some((c) => !c) || key === drawn) return;
		const canvas = drawGlows(
			width,
			height,
			GLOWS.map((glow, i) => ({ ...glow, color: colors[i] }))
		);
		if (!canvas) return;
		drawn = key;
		canvas.toBlob((blob) => {
			if (!blob || disposed || drawn !== key) return;
			URL.revokeObjectURL(url);
			url = URL.createObjectURL(blob);
			node.style.backgroundImage = `url(${url})`;
			node.style.backgroundSize = '100% 100%';
		});
	};
	const schedule = () => {
		if (!frame) frame = requestAnimationFrame(redraw);
	};
	const resized = new ResizeObserver(schedule);
	resized.observe(node);
	const themed = new MutationObserver(schedule);
	themed.observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme', 'class'] });
	return () => {
		disposed = true;
		cancelAnimationFrame(frame);
		resized.disconnect();
		themed.disconnect();
		URL.revokeObjectURL(url);
		node.style.backgroundImage = '';
		node.style.backgroundSize = '';
	};
}
