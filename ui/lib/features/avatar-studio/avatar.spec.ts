import { describe, expect, it } from 'vitest';
import { CoreApiConfig, ApiError } from '$lib/platform/core';
import { frameZoom } from './cropModel';
import {
	centreSquare,
	loadPicture,
	renderSquare,
	resolveVariantUrl,
	retrySource,
	withParam,
	type ImageMakers,
	type PictureLike
} from './avatarImage';
import { canGenerate, selectionAfterDelete, studioErrorText, swapStylePhrase } from './studio';

const phrases = new Map([
	['cinematic', 'cinematic still, 35mm.'],
	['anime', 'anime style (cel shaded)'],
	['comic', 'comic book art'],
	['none', '']
]);

describe('swapStylePhrase', () => {
	it.each([
		[
			'replaces the phrase of another style',
			'a fox, anime style (cel shaded), night',
			'comic',
			'a fox, comic book art, night'
		],
		[
			'treats phrases as plain text',
			'a fox cinematic still, 35mm. glow',
			'anime',
			'a fox anime style (cel shaded) glow'
		],
		[
			'removes the phrase for a style without one',
			'a fox  anime style (cel shaded)  at night',
			'none',
			'a fox at night'
		],
		['puts the phrase in front when none is there', '  a fox   at night ', 'comic', 'comic book art a fox at night'],
		['leaves a prompt without phrase alone for the free style', 'a fox', 'none', 'a fox'],
		['keeps a blank prompt', '   ', 'comic', '   '],
		[
			'takes the first phrase in the map order',
			'comic book art and cinematic still, 35mm.',
			'anime',
			'comic book art and anime style (cel shaded)'
		]
	])('%s', (_name, prompt, style, expected) => {
		expect(swapStylePhrase(prompt, style, phrases)).toBe(expected);
	});
});

describe('crop geometry', () => {
	it.each([
		[1000, 500, 0.75, 1.5],
		[500, 1000, 0.75, 1.5],
		[400, 400, 0.75, 0.75]
	])('%i × %i: fit %f, fill %f', (width, height, fit, fill) => {
		expect(frameZoom({ width, height }, 'fit')).toBeCloseTo(fit);
		expect(frameZoom({ width, height }, 'fill')).toBeCloseTo(fill);
	});

	it('does nothing without a size', () => {
		expect([frameZoom({ width: 0, height: 0 }, 'fit'), frameZoom({ width: 0, height: 0 }, 'fill')]).toEqual([
			null,
			null
		]);
	});
});

describe('picture addresses', () => {
	it.each([
		['/avatars/a.png', 'http://10.0.0.5:8000/avatars/a.png'],
		['avatars/a.png', 'http://10.0.0.5:8000/avatars/a.png'],
		['data:image/png;base64,AA', 'data:image/png;base64,AA'],
		['blob:x', 'blob:x'],
		['https://cdn.example/a.png', 'https://cdn.example/a.png'],
		['', '']
	])('%s resolves to %s', (url, expected) => {
		const base = CoreApiConfig.BASE;
		CoreApiConfig.BASE = 'http://10.0.0.5:8000';
		try {
			expect(resolveVariantUrl(url)).toBe(expected);
		} finally {
			CoreApiConfig.BASE = base;
		}
	});

	it.each([
		['http://h/a.png', 'http://h/a.png?retry=7'],
		['http://h/a.png?x=1', 'http://h/a.png?x=1&retry=7'],
		['http://h/a.png#top', 'http://h/a.png?retry=7#top']
	])('%s gets %s', (src, expected) => {
		expect(withParam(src, 'retry', 7)).toBe(expected);
	});

	it('retries an http(s) picture element once and nothing else', () => {
		expect(retrySource('https://h/a.png', false, 9)).toBe('https://h/a.png?retry=9');
		expect(retrySource('https://h/a.png?retry=9', true, 10)).toBeNull();
		expect(retrySource('data:image/png;base64,AA', false, 9)).toBeNull();
	});
});

function makers(failures: number) {
	const loads: { src: string; crossOrigin: string | null }[] = [];
	const draws: number[][] = [];
	const contexts: { imageSmoothingQuality: string }[] = [];
	let left = failures;
	const m: ImageMakers = {
		now: () => 42,
		createImage: () => {
			const image: PictureLike = {
				crossOrigin: null,
				naturalWidth: 1000,
				naturalHeight: 500,
				onload: null,
				onerror: null,
				get src() {
					return '';
				},
				set src(value: string) {
					loads.push({ src: value, crossOrigin: image.crossOrigin });
					queueMicrotask(() => (left-- > 0 ? image.onerror?.() : image.onload?.()));
				}
			};
			return image;
		},
		createCanvas: () => ({
			width: 0,
			height: 0,
			getContext: () => {
				const context = {
					imageSmoothingEnabled: false,
					imageSmoothingQuality: 'low',
					drawImage: (_i: unknown, ...args: number[]) => draws.push(args)
				};
				contexts.push(context);
				return context;
			},
			toDataURL: (type: string) => `data:${type};base64,`
		})
	};
	return { m, loads, draws, contexts };
}

describe('loading and rendering', () => {
	it('loads anonymously and retries an http source once with canvas=', async () => {
		const { m, loads } = makers(1);
		await loadPicture('http://h/a.png', m);
		expect(loads).toEqual([
			{ src: 'http://h/a.png', crossOrigin: 'anonymous' },
			{ src: 'http://h/a.png?canvas=42', crossOrigin: 'anonymous' }
		]);
	});

	it.each([
		['a second failure', 'http://h/a.png', 2, 2],
		['a data: picture', 'data:image/png;base64,AA', 1, 1]
	])('fails on %s', async (_name, src, failures, tries) => {
		const { m, loads } = makers(failures);
		await expect(loadPicture(src, m)).rejects.toThrow();
		expect(loads.length).toBe(tries);
	});

	it('renders the rectangle into 512 × 512 with high smoothing', async () => {
		const { m, draws, contexts } = makers(0);
		const image = await loadPicture('http://h/a.png', m);
		expect(renderSquare(image, centreSquare(1000, 500), m)).toBe('data:image/png;base64,');
		expect(draws).toEqual([[250, 0, 500, 500, 0, 0, 512, 512]]);
		expect(contexts[0].imageSmoothingQuality).toBe('high');
	});

	it('says so when there is no canvas', async () => {
		const { m } = makers(0);
		const image = await loadPicture('http://h/a.png', m);
		m.createCanvas = () => ({ width: 0, height: 0, getContext: () => null, toDataURL: () => '' });
		expect(() => renderSquare(image, centreSquare(10, 10), m)).toThrow('Canvas is not available');
	});
});

describe('studio rules', () => {
	it.each([
		[2, 3, 2],
		[4, 4, 3],
		[0, 4, 0],
		[0, 0, -1]
	])('deleting at %i with %i left selects %i', (index, left, expected) => {
		expect(selectionAfterDelete(index, left)).toBe(expected);
	});

	const ready = { prompt: 'a fox', writing: false, generating: false, mode: 'new' as const, hasReference: false };
	it.each([
		['a prompt in new mode', ready, true],
		['a blank prompt', { ...ready, prompt: '  ' }, false],
		['while writing', { ...ready, writing: true }, false],
		['while generating', { ...ready, generating: true }, false],
		['change mode without reference', { ...ready, mode: 'change' as const }, false],
		['change mode with reference', { ...ready, mode: 'change' as const, hasReference: true }, true]
	])('Generate with %s: %s', (_name, state, expected) => {
		expect(canGenerate(state)).toBe(expected);
	});

	it.each([
		[
			'the core detail',
			new ApiError(
				{ method: 'POST', url: '/x' } as never,
				{ url: '/x', ok: false, status: 500, statusText: 'x', body: { detail: 'No image provider' } },
				'Internal Server Error'
			),
			'No image provider'
		],
		[
			'the error message without detail',
			new ApiError(
				{ method: 'POST', url: '/x' } as never,
				{ url: '/x', ok: false, status: 500, statusText: 'x', body: {} },
				'Internal Server Error'
			),
			'Internal Server Error'
		],
		['other errors as text', new Error('offline'), 'offline'],
		['thrown strings', 'boom', 'boom']
	])('error text: %s', (_name, error, expected) => {
		expect(studioErrorText(error)).toBe(expected);
	});
});
