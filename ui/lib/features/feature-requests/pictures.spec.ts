import { describe, expect, it, vi } from 'vitest';
import { m } from '$lib/kit/i18n';
import { WebApiError } from '$lib/platform/webapi';
import { uploadPictures } from './pictures';

const file = (name: string, type: string, size = 10) => new File([new Uint8Array(size)], name, { type });

describe('uploadPictures', () => {
	it('uploads one after another in order: too large told and skipped, other types skipped silently', async () => {
		const order: string[] = [];
		const toasts: string[] = [];
		const inserted: [number, string][] = [];
		let running = 0;
		let caret = 4;
		await uploadPictures(
			[
				file('exact.png', 'image/png', 5_242_880),
				file('big.jpg', 'image/jpeg', 5_242_881),
				file('doc.pdf', 'application/pdf'),
				file('anim.gif', 'image/gif'),
				file('pic.webp', 'image/webp'),
				file('shape.svg', 'image/svg+xml')
			],
			{
				upload: async (f) => {
					order.push(`${f.name} with ${running} running`);
					return `https://img/${f.name}`;
				},
				caret: () => caret++,
				insert: (at, url) => inserted.push([at, url]),
				toast: (message) => toasts.push(message),
				running: (delta) => (running += delta)
			}
		);
		expect(order).toEqual(['exact.png with 1 running', 'anim.gif with 1 running', 'pic.webp with 1 running']);
		expect(inserted).toEqual([
			[4, 'https://img/exact.png'],
			[5, 'https://img/anim.gif'],
			[6, 'https://img/pic.webp']
		]);
		expect(toasts).toEqual([m.feature_requests_image_too_large()]);
		expect(running).toBe(0);
	});

	it.each([
		[new WebApiError(429, 'rate_limited', 'Too many'), m.feature_requests_image_limit()],
		[new WebApiError(500, 'unknown', 'HTTP 500'), m.feature_requests_image_failed()],
		[new TypeError('Failed to fetch'), m.feature_requests_image_failed()]
	])('a failed upload (%s) says so and the next file goes on', async (error, message) => {
		const toasts: string[] = [];
		const insert = vi.fn();
		const upload = vi.fn().mockRejectedValueOnce(error).mockResolvedValueOnce('https://img/2.png');
		await uploadPictures([file('1.png', 'image/png'), file('2.png', 'image/png')], {
			upload,
			caret: () => 0,
			insert,
			toast: (t) => toasts.push(t),
			running: () => {}
		});
		expect(toasts).toEqual([message]);
		expect(insert).toHaveBeenCalledExactlyOnceWith(0, 'https://img/2.png');
	});
});
