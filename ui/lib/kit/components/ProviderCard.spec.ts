import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import './testDom';
import ProviderCard from './ProviderCard.svelte';

afterEach(cleanup);

describe('ProviderCard', () => {
	it('without its key offers the key link and ignores clicks, in both variants', async () => {
		for (const variant of ['card', 'tile'] as const) {
			const onclick = vi.fn();
			const onclose = vi.fn();
			const { container, unmount } = render(ProviderCard, {
				props: { id: 'groq', name: 'Groq', variant, apiKeyRequired: true, apiKeySecretName: 'groq', onclick, onclose }
			});
			const link = container.querySelector<HTMLAnchorElement>('[data-api-key]')!;
			expect(link.getAttribute('href')).toBe('/settings?tab=secrets&prefill=groq');
			await fireEvent.click(container.querySelector(`[data-provider-card="${variant}"]`)!);
			expect(onclick).not.toHaveBeenCalled();
			link.addEventListener('click', (event) => event.preventDefault());
			await fireEvent.click(link);
			expect(onclose).toHaveBeenCalledTimes(1);
			unmount();
		}
	});

	it('acts on click and, as a tile, on Enter and Space; a tile without a handler is inert', async () => {
		const onclick = vi.fn();
		const onconfigure = vi.fn();
		const { container } = render(ProviderCard, {
			props: { name: 'openai', variant: 'tile', apiKeyRequired: true, apiKeySet: true, onclick, onconfigure }
		});
		const tile = container.querySelector<HTMLElement>('[data-provider-card="tile"]')!;
		await fireEvent.keyDown(tile, { key: 'Enter' });
		await fireEvent.keyDown(tile, { key: ' ' });
		await fireEvent.keyDown(tile, { key: 'a' });
		await fireEvent.click(container.querySelector('[data-configure]')!);
		expect(onclick).toHaveBeenCalledTimes(2);
		expect(onconfigure).toHaveBeenCalledTimes(1);
		expect(container.querySelector('[data-api-key]')).toBeNull();
		cleanup();
		const inert = render(ProviderCard, { props: { name: 'Local', variant: 'tile' } });
		expect(inert.container.querySelector('[data-provider-card="tile"]')?.getAttribute('tabindex')).toBe('-1');
		// The logo falls back to the first letter.
		expect(inert.container.textContent).toContain('L');
	});
});
