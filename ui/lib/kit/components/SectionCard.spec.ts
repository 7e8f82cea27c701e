import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import './testDom';
import SectionCard from './SectionCard.svelte';

afterEach(() => cleanup());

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

	it('offers the tutorial video only while a player is given and plays it on a click', async () => {
		const play = vi.fn();
		const { getByText, rerender, queryByText } = render(SectionCard, { props: { title: 'T', onplayTutorial: play } });
		await fireEvent.click(getByText('Tutorial video'));
		expect(play).toHaveBeenCalledOnce();
		await rerender({ onplayTutorial: undefined });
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
