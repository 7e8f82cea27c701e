import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { modalStore, type ModalEntry } from '$lib/kit/overlays';
import StandardDialog from './StandardDialog.svelte';

afterEach(() => {
	cleanup();
	modalStore.clear();
});

/** Queues the entry (plus one waiting behind it) and shows the dialog for it. */
async function show(entry: Omit<ModalEntry, 'response'>) {
	const seen: { answer: unknown; queued: number }[] = [];
	const full: ModalEntry = {
		...entry,
		// Records what the queue looked like when the answer came: it must still hold the entry.
		response: (answer) => seen.push({ answer, queued: get(modalStore).length })
	};
	modalStore.trigger(full);
	modalStore.trigger({ type: 'alert', title: 'next' });
	render(StandardDialog, { props: { entry: full } });
	await new Promise((r) => setTimeout(r, 50));
	return seen;
}

const dialog = () => document.querySelector('[data-standard-dialog]') as HTMLElement;
const buttons = () => Array.from(dialog().querySelectorAll('footer button')).map((b) => b.textContent?.trim());

describe('StandardDialog', () => {
	it.each([
		['confirm', {}, ['Cancel', 'Confirm']],
		['confirm', { buttonTextConfirm: 'Delete', buttonTextCancel: 'Keep' }, ['Keep', 'Delete']],
		['alert', {}, ['Close']],
		['alert', { buttonTextCancel: 'No' }, ['No', 'Close']],
		['prompt', {}, ['Cancel', 'Submit']]
	] as const)('a %s with %o shows the buttons %o', async (type, extra, expected) => {
		await show({ type, title: 'T', ...extra });
		expect(buttons()).toEqual(expected);
	});

	it.each([
		['confirm', 'confirm button', true],
		['confirm', 'cancel button', false],
		['alert', 'confirm button', true],
		['alert', 'cancel button', false],
		['confirm', 'close icon', false],
		['confirm', 'Escape', false],
		['prompt', 'confirm button', 'typed'],
		['prompt', 'Enter', 'typed'],
		['prompt', 'cancel button', ''],
		['prompt', 'Escape', '']
	] as const)('a %s answered with the %s gives %o before it leaves the queue', async (type, how, expected) => {
		const seen = await show({ type, title: 'T', value: 'start', buttonTextCancel: 'No' });
		if (type === 'prompt') {
			const field = dialog().querySelector('input') as HTMLInputElement;
			await fireEvent.input(field, { target: { value: 'typed' } });
		}
		const footer = dialog().querySelectorAll('footer button');
		if (how === 'confirm button' || how === 'Enter') {
			if (how === 'Enter') (dialog().querySelector('form') as HTMLFormElement).requestSubmit();
			else await fireEvent.click(footer[footer.length - 1]);
		} else if (how === 'cancel button') await fireEvent.click(footer[0]);
		else if (how === 'close icon') await fireEvent.click(screen.getByLabelText('Close'));
		else await fireEvent.keyDown(dialog(), { key: 'Escape' });
		await waitFor(() => expect(seen).toHaveLength(1));
		expect(seen[0]).toEqual({ answer: expected, queued: 2 });
		expect(get(modalStore).map((e) => e.title)).toEqual(['next']);
	});

	it('a required prompt left empty still answers the empty text when cancelled', async () => {
		const seen = await show({ type: 'prompt', valueAttr: { type: 'text', required: true } });
		await fireEvent.click(dialog().querySelectorAll('footer button')[0]);
		expect(seen.map((s) => s.answer)).toEqual(['']);
	});

	// The focus itself is checked in a real browser: without layout every element counts as hidden here.
	it('gives the prompt field the entry value and its attributes', async () => {
		await show({
			type: 'prompt',
			value: 'x',
			valueAttr: { type: 'email', minlength: 2, maxlength: 9, pattern: 'a.*' }
		});
		const field = dialog().querySelector('input') as HTMLInputElement;
		expect(field.value).toBe('x');
		expect([field.type, field.minLength, field.maxLength, field.pattern]).toEqual(['email', 2, 9, 'a.*']);
	});

	it('does not close on a click outside and renders the body without its scripts', async () => {
		const onerror = vi.fn();
		const seen = await show({ type: 'confirm', body: '<b>sure?</b><img src=x onerror="window.__hit=1">' });
		window.addEventListener('error', onerror);
		await fireEvent.pointerDown(document.body);
		await fireEvent.click(document.body);
		expect(seen).toHaveLength(0);
		expect(dialog().querySelector('b')?.textContent).toBe('sure?');
		expect(dialog().innerHTML).not.toContain('onerror');
	});

	it('takes the width class from the entry', async () => {
		await show({ type: 'alert', modalClasses: 'max-w-sm' });
		expect(dialog().className).toContain('max-w-sm');
		expect(dialog().className).not.toContain('max-w-xl');
	});
});
