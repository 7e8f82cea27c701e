// Draws the sample picture of each avatar style as SVG and encodes it to WebP in Debian's chromium.
// Run: node scripts/image-styles.mjs (writes static/image-styles/<id>.webp; commit the result).
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const out = join(dirname(fileURLToPath(import.meta.url)), '..', 'static', 'image-styles');

// A face on a backdrop; each style gets its own palette and strokes.
const face = ({ bg, skin, line, accent, width = 4, extra = '' }) => `
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
	<rect width="256" height="256" fill="${bg}"/>
	${extra}
	<ellipse cx="128" cy="140" rx="62" ry="74" fill="${skin}" stroke="${line}" stroke-width="${width}"/>
	<circle cx="106" cy="128" r="9" fill="${line}"/><circle cx="150" cy="128" r="9" fill="${line}"/>
	<path d="M100 170 Q128 192 156 170" fill="none" stroke="${accent}" stroke-width="${width + 2}" stroke-linecap="round"/>
	<path d="M66 110 Q128 30 190 110" fill="${accent}" stroke="${line}" stroke-width="${width}"/>
</svg>`;

const pixels = () =>
	Array.from({ length: 64 }, (_, i) => {
		const x = (i % 8) * 32;
		const y = Math.floor(i / 8) * 32;
		return (i + Math.floor(i / 8)) % 2 ? `<rect x="${x}" y="${y}" width="32" height="32" fill="#1b2a4a"/>` : '';
	}).join('');

const STYLES = {
	cinematic: face({
		bg: '#0f1b2d',
		skin: '#d9a27a',
		line: '#1a1a1a',
		accent: '#e07b39',
		extra: '<rect y="0" width="256" height="36" fill="#000"/><rect y="220" width="256" height="36" fill="#000"/>'
	}),
	photo: face({ bg: '#8fa3b0', skin: '#e6bfa3', line: '#4a3b30', accent: '#7a4f35', width: 1 }),
	anime: face({ bg: '#ffd6ec', skin: '#ffe8d6', line: '#2b2250', accent: '#6a5cff', width: 5 }),
	ghibli: face({
		bg: '#a9d8b8',
		skin: '#f5dcc0',
		line: '#3d5a40',
		accent: '#5b8c5a',
		extra: '<circle cx="210" cy="50" r="26" fill="#fff7c2"/>'
	}),
	pixar: face({ bg: '#5ec8f2', skin: '#ffcf9e', line: '#6b3b1f', accent: '#ff8a3d', width: 2 }),
	cartoon: face({ bg: '#ffe066', skin: '#ffffff', line: '#000000', accent: '#ff3b3b', width: 7 }),
	comic: face({
		bg: '#ff4d4d',
		skin: '#ffe0b3',
		line: '#000000',
		accent: '#1e3cff',
		width: 6,
		extra:
			'<circle cx="40" cy="40" r="6" fill="#ffd000"/><circle cx="70" cy="40" r="6" fill="#ffd000"/><circle cx="40" cy="70" r="6" fill="#ffd000"/>'
	}),
	oil_painting: face({
		bg: '#6b4e2e',
		skin: '#d8a873',
		line: '#3b2a18',
		accent: '#a0522d',
		width: 3,
		extra: '<path d="M0 60 Q128 20 256 70" stroke="#9c7a4a" stroke-width="18" fill="none"/>'
	}),
	pixel_art: face({ bg: '#2e4a7d', skin: '#f0c090', line: '#101010', accent: '#40c040', width: 8, extra: pixels() }),
	synthwave: face({
		bg: '#2a0845',
		skin: '#ff6ec7',
		line: '#00f0ff',
		accent: '#ffd319',
		width: 4,
		extra: '<circle cx="128" cy="240" r="90" fill="#ff2a6d"/>'
	}),
	retro_scifi: face({
		bg: '#e8d8a8',
		skin: '#c0d0d8',
		line: '#30405a',
		accent: '#d84a2a',
		width: 4,
		extra: '<ellipse cx="128" cy="120" rx="96" ry="96" fill="none" stroke="#30405a" stroke-width="6"/>'
	}),
	claymation: face({ bg: '#c9b79c', skin: '#e79a6a', line: '#8a4a2a', accent: '#5a8ac0', width: 9 }),
	sketch: face({ bg: '#f4f1ea', skin: '#f4f1ea', line: '#555555', accent: '#777777', width: 2 }),
	none: face({ bg: '#d0d4dc', skin: '#eef0f4', line: '#8a90a0', accent: '#b0b6c4', width: 3 })
};

const browser = await chromium.launch({ executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium' });
try {
	const page = await browser.newPage();
	mkdirSync(out, { recursive: true });
	for (const [id, svg] of Object.entries(STYLES)) {
		const webp = await page.evaluate(async (source) => {
			const image = new Image();
			image.src = 'data:image/svg+xml;base64,' + btoa(source);
			await image.decode();
			const canvas = document.createElement('canvas');
			canvas.width = 256;
			canvas.height = 256;
			canvas.getContext('2d').drawImage(image, 0, 0);
			return canvas.toDataURL('image/webp', 0.85);
		}, svg);
		if (!webp.startsWith('data:image/webp')) throw new Error(`${id}: no WebP from the browser`);
		writeFileSync(join(out, `${id}.webp`), Buffer.from(webp.split(',')[1], 'base64'));
	}
} finally {
	await browser.close();
}
