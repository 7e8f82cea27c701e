import { get } from 'svelte/store';
import { describe, expect, it } from 'vitest';
import { embeddedMediaStore, setEmbeddedMedia } from './state';

describe('embedded media', () => {
	it('keys the media list by id, a later item winning', () => {
		setEmbeddedMedia([
			{ id: 'x', url: 'u1', type: 'video' },
			{ id: 'y', url: 'u2', type: 'image' },
			{ id: 'x', url: 'u3', type: 'video' }
		]);
		expect(Object.keys(get(embeddedMediaStore))).toEqual(['x', 'y']);
		expect(get(embeddedMediaStore).x.url).toBe('u3');
	});
});
