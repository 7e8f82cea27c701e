import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/svelte';
import { tick } from 'svelte';
import { get } from 'svelte/store';
import { tourStore } from '$lib/kit/overlays';
import TourAnchor from './TourAnchor.svelte';

afterEach(() => {
	cleanup();
	tourStore.set({ isActive: false, currentItem: null, items: [] });
});

describe('TourAnchor', () => {
	it('registers its element as a step while mounted and removes it when gone', async () => {
		const { container, unmount } = render(TourAnchor, {
			props: { id: 'chat', title: 'Chat', message: 'Talk here', position: 2, possibleAction: true }
		});
		await tick();
		const [step] = get(tourStore).items;
		expect(step).toMatchObject({ id: 'chat', title: 'Chat', message: 'Talk here', position: 2, possibleAction: true });
		expect(step.ref).toBe(container.querySelector('[data-tour-anchor="chat"]'));
		unmount();
		expect(get(tourStore).items).toEqual([]);
	});

	it('registers nothing while disabled', async () => {
		render(TourAnchor, { props: { id: 'x', isDisabled: true } });
		await tick();
		expect(get(tourStore).items).toEqual([]);
	});
});
