import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { tick } from 'svelte';
import { get } from 'svelte/store';
import '$lib/kit/components/testDom';
import { registerTourStep, startTour, tourStore } from '$lib/kit/overlays';
import { setEmbeddedMedia } from '$lib/features/media';
import TourOverlay from './TourOverlay.svelte';

afterEach(() => {
	cleanup();
	tourStore.set({ isActive: false, currentItem: null, items: [] });
	setEmbeddedMedia([]);
});

/** A marked place at a box of the window. */
function place(id: string, position: number, title: string, box = { left: 100, top: 100, width: 50, height: 20 }) {
	const ref = document.createElement('div');
	ref.getBoundingClientRect = () =>
		({ ...box, right: box.left + box.width, bottom: box.top + box.height, x: box.left, y: box.top }) as DOMRect;
	document.body.append(ref);
	registerTourStep({ id, ref, position, title, message: `<p>About ${title}</p><img src=x onerror="alert(1)">` });
}

const popup = () => document.querySelector('[data-tour-popup]') as HTMLElement;
const buttons = () =>
	[...popup().querySelectorAll('button')].map((b) => b.textContent?.trim() || b.getAttribute('aria-label'));
const click = (label: string) =>
	fireEvent.click([...popup().querySelectorAll('button')].find((b) => b.textContent?.trim() === label)!);

describe('TourOverlay', () => {
	it('draws nothing without steps', () => {
		startTour();
		render(TourOverlay);
		expect(popup()).toBeNull();
		expect(document.querySelector('[data-tour-backdrop]')).toBeNull();
	});

	it('walks the steps by position with the buttons each one needs, then ends', async () => {
		place('profile', 20, 'More');
		place('settings', 15, 'Application settings', { left: 200, top: 300, width: 40, height: 30 });
		startTour();
		render(TourOverlay);
		await tick();
		expect(popup().querySelector('h3')?.textContent).toBe('Application settings');
		expect(buttons()).toEqual(['Close', 'Next']);
		// The hole is the marked element's box.
		expect((document.querySelector('[data-tour-backdrop]') as HTMLElement).style.clipPath).toContain(
			'200px 300px, 240px 300px, 240px 330px, 200px 330px'
		);
		// Step messages are HTML from outside the code: shown, never run.
		expect(popup().textContent).toContain('About Application settings');
		expect(popup().querySelector('img')?.getAttribute('onerror')).toBeFalsy();

		await click('Next');
		expect(popup().querySelector('h3')?.textContent).toBe('More');
		expect(buttons()).toEqual(['Close', 'Previous', 'Finish tutorial']);
		await click('Previous');
		expect(popup().querySelector('h3')?.textContent).toBe('Application settings');
		await click('Next');
		await click('Finish tutorial');
		expect(get(tourStore).isActive).toBe(false);
	});

	it("shows the tutorial named after the step's title when the media list has it", async () => {
		setEmbeddedMedia([
			{
				id: 'tour-guide-application-settings',
				name: 'Settings',
				url: 'https://player.test/1',
				type: 'video',
				platform: 'vimeo'
			}
		]);
		place('settings', 15, 'Application settings');
		place('other', 30, 'Ärger & Co');
		startTour();
		render(TourOverlay);
		await tick();
		expect(popup().querySelector('iframe')?.getAttribute('src')).toBe('https://player.test/1');
		await click('Next');
		expect(popup().querySelector('iframe')).toBeNull();
	});
});
