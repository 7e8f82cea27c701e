import { get } from 'svelte/store';
import { describe, expect, it } from 'vitest';
import { modalStore } from '$lib/kit/overlays';
import { embeddedMediaStore, setEmbeddedMedia, tutorialPlayer } from './state';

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

describe('tutorialPlayer', () => {
	it('queues the player for a known media id and offers nothing for an unknown or empty one', () => {
		modalStore.clear();
		setEmbeddedMedia([{ id: 'vid', url: 'https://video.test/1', type: 'video' }]);
		const media = get(embeddedMediaStore);
		expect([tutorialPlayer(media, 'other'), tutorialPlayer(media, ''), tutorialPlayer(media, undefined)]).toEqual([
			undefined,
			undefined,
			undefined
		]);
		tutorialPlayer(media, 'vid')!();
		expect(get(modalStore)).toEqual([{ type: 'component', component: 'modalMediaPlayer', meta: { mediaId: 'vid' } }]);
	});
});
