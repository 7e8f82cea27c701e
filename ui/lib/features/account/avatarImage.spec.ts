import { afterEach, describe, expect, it, vi } from 'vitest';
import { prepareAvatarImage } from './avatarImage';

interface Stage {
	width: number;
	height: number;
	context?: boolean;
	blob?: Blob | null;
}

/** A decoder and a canvas that note what is asked of them. */
function stage({ width, height, context = true, blob = new Blob(['jpeg'], { type: 'image/jpeg' }) }: Stage) {
	const close = vi.fn();
	const drawImage = vi.fn();
	const toBlob = vi.fn((done: (b: Blob | null) => void, ..._args: unknown[]) => done(blob));
	const canvas = { width: 0, height: 0, getContext: () => (context ? { drawImage } : null), toBlob };
	vi.stubGlobal(
		'createImageBitmap',
		vi.fn(async () => ({ width, height, close }))
	);
	const create = document.createElement.bind(document);
	vi.spyOn(document, 'createElement').mockImplementation(((tag: string) =>
		tag === 'canvas' ? canvas : create(tag)) as typeof document.createElement);
	return { close, drawImage, toBlob, canvas };
}

afterEach(() => vi.unstubAllGlobals());

describe('prepareAvatarImage', () => {
	it.each([
		[1000, 500, [250, 0, 500, 500]],
		[500, 1000, [0, 250, 500, 500]],
		[300, 300, [0, 0, 300, 300]]
	])('cuts the centred square of a %i×%i picture onto 256×256 as JPEG 0.85', async (width, height, square) => {
		const s = stage({ width, height });
		const jpeg = await prepareAvatarImage(new Blob(['png']));
		expect(jpeg.type).toBe('image/jpeg');
		expect([s.canvas.width, s.canvas.height]).toEqual([256, 256]);
		expect(s.drawImage.mock.calls[0].slice(1)).toEqual([...square, 0, 0, 256, 256]);
		expect(s.toBlob.mock.calls[0].slice(1)).toEqual(['image/jpeg', 0.85]);
		expect(s.close).toHaveBeenCalledOnce();
	});

	it.each([
		[{ context: false }, 'Canvas is not available.'],
		[{ blob: null }, 'Could not read the image.']
	])('with %j raises %j and still releases the bitmap', async (trouble, message) => {
		const s = stage({ width: 10, height: 10, ...trouble });
		await expect(prepareAvatarImage(new Blob(['png']))).rejects.toThrow(message);
		expect(s.close).toHaveBeenCalledOnce();
	});

	it('passes on the platform error of a file that does not decode', async () => {
		vi.stubGlobal(
			'createImageBitmap',
			vi.fn(async () => {
				throw new DOMException('The source image could not be decoded.', 'InvalidStateError');
			})
		);
		await expect(prepareAvatarImage(new Blob(['nope']))).rejects.toThrow('could not be decoded');
	});
});
