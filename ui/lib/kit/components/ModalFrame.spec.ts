import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import ModalFrame from './ModalFrame.svelte';
import DrawerFrame from './DrawerFrame.svelte';

afterEach(cleanup);

const settle = () => new Promise((r) => setTimeout(r, 50));

describe.each([
	['ModalFrame', ModalFrame],
	['DrawerFrame', DrawerFrame]
])('%s', (_, Frame) => {
	it.each(['close button', 'Escape', 'click outside'])('closes on the %s and calls onclose', async (how) => {
		const onclose = vi.fn();
		render(Frame, { props: { title: 'Title', onclose } });
		await settle();
		const content = document.querySelector('[data-part="content"]') as HTMLElement;
		if (how === 'close button')
			await fireEvent.click(content.querySelector('[data-part="close-trigger"]') as HTMLElement);
		else if (how === 'Escape') await fireEvent.keyDown(content, { key: 'Escape' });
		else {
			// The outside-click listener is attached after mount through animation frames, which a loaded
			// machine can delay past any fixed wait: click outside until it is there.
			await waitFor(async () => {
				if (onclose.mock.calls.length === 0) {
					await fireEvent.pointerDown(document.body);
					await fireEvent.pointerUp(document.body);
					await fireEvent.click(document.body);
				}
				expect(onclose).toHaveBeenCalled();
			});
		}
		await waitFor(() => expect(onclose).toHaveBeenCalledTimes(1));
	});
});

describe('frame headers', () => {
	it('a drawer without a title has no header; its close button reads "Close"', async () => {
		render(DrawerFrame, { props: {} });
		await settle();
		expect(document.querySelector('[data-part="close-trigger"]')).toBeNull();
		cleanup();
		render(DrawerFrame, { props: { title: 'Library' } });
		await settle();
		expect(document.querySelector('[data-part="close-trigger"]')?.textContent?.trim()).toBe('Close');
	});
});
