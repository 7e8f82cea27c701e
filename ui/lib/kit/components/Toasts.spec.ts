import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { toastStore } from '$lib/kit/overlays';
import './testDom';
import Toasts from './Toasts.svelte';

afterEach(() => {
	cleanup();
	toastStore.clear();
});

describe('Toasts', () => {
	it('lists the toasts oldest first as plain text with their tone', async () => {
		const { container } = render(Toasts);
		toastStore.trigger({ message: '<b>first</b>\nline', type: 'error', autohide: false });
		toastStore.trigger({ message: 'second', type: 'info', autohide: false });
		await waitFor(() => expect(container.querySelectorAll('[data-toast]')).toHaveLength(2));
		const cards = Array.from(container.querySelectorAll<HTMLElement>('[data-toast]'));
		expect(cards.map((c) => [c.querySelector('p')?.textContent, c.dataset.type])).toEqual([
			['<b>first</b>\nline', 'error'],
			['second', 'info']
		]);
		expect(container.querySelector('b')).toBeNull();
	});

	it('shows a catalogue HTML message sanitised when marked as HTML', async () => {
		const { container } = render(Toasts);
		toastStore.trigger({
			message: '<p>Use <b>Restore</b></p><img src=x onerror="alert(1)">',
			html: true,
			autohide: false
		});
		await waitFor(() => expect(container.querySelector('[data-toast] b')?.textContent).toBe('Restore'));
		expect(container.querySelector('[data-toast] img[onerror]')).toBeNull();
	});

	it('runs the action and then closes the toast; the close icon only closes', async () => {
		const ran: string[] = [];
		const { container, getByText, getAllByLabelText } = render(Toasts);
		toastStore.trigger({
			message: 'update',
			autohide: false,
			action: { label: 'Install', response: () => ran.push(`queued ${get(toastStore).length}`) }
		});
		toastStore.trigger({ message: 'other', autohide: false });
		await waitFor(() => getByText('Install'));
		await fireEvent.click(getByText('Install'));
		expect(ran).toEqual(['queued 2']);
		expect(get(toastStore).map((t) => t.message)).toEqual(['other']);
		await fireEvent.click(getAllByLabelText('Close').at(-1) as HTMLElement);
		expect(get(toastStore)).toEqual([]);
		await waitFor(() => expect(container.querySelectorAll('[data-toast]')).toHaveLength(0));
	});
});
