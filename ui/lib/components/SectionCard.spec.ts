import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { embeddedMediaStore, modalStore, setEmbeddedMedia } from '$lib/stores';
import './testDom';
import SectionCard from './SectionCard.svelte';

afterEach(() => {
	cleanup();
	modalStore.clear();
	embeddedMediaStore.set({});
});

describe('SectionCard', () => {
	it('shows the body only while enabled and reports each switch change', async () => {
		const changes: unknown[] = [];
		const { container } = render(SectionCard, {
			props: { title: 'Voice', enableToggle: true, onenableToggleChanged: (e: CustomEvent) => changes.push(e.detail) }
		});
		const hidden = container.querySelector('input[name="Voice-enable"]') as HTMLInputElement;
		expect(hidden).not.toBeNull();
		expect(container.textContent).toContain('Disabled');
		expect(container.querySelector('.grid')).toBeNull();
		await fireEvent.click(container.querySelector('[data-part="control"]') as HTMLElement);
		await waitFor(() => expect(changes).toEqual([{ enabled: true }]));
		await waitFor(() => expect(container.querySelector('.grid')).not.toBeNull());
		expect(container.textContent).toContain('Enabled');
	});

	it('offers the tutorial video only for a known media id and queues the player for it', async () => {
		setEmbeddedMedia([{ id: 'vid', url: 'https://video.test/1', type: 'video' }]);
		const { getByText, rerender, queryByText } = render(SectionCard, { props: { title: 'T', mediaId: 'vid' } });
		await fireEvent.click(getByText('Tutorial video'));
		expect(get(modalStore)).toEqual([{ type: 'component', component: 'modalMediaPlayer', meta: { mediaId: 'vid' } }]);
		await rerender({ mediaId: 'other' });
		expect(queryByText('Tutorial video')).toBeNull();
	});

	it('renders the hint as sanitised HTML', () => {
		const { container } = render(SectionCard, {
			props: { title: 'T', hint: '<b>Tip</b><img src=x onerror="window.__hit=1"><script>1</script>' }
		});
		expect(container.querySelector('b')?.textContent).toBe('Tip');
		expect(container.innerHTML).not.toMatch(/onerror|<script/);
	});
});
