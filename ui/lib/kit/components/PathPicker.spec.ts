import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import { browserHost, kitHostContext, type PathDialogOptions } from './host';
import PathPicker from './PathPicker.svelte';

/** A host with the system's path dialog, answering as given. */
function withDialog(answer: () => Promise<string | null>) {
	const pickPath = vi.fn((_options: PathDialogOptions) => answer());
	return { pickPath, context: kitHostContext({ ...browserHost, pickPath }) };
}

afterEach(() => cleanup());

describe('PathPicker', () => {
	it('shows no Browse button where the host has no path dialog', () => {
		const { queryByText } = render(PathPicker, { props: { value: '/a' } });
		expect(queryByText('Browse')).toBeNull();
	});

	it.each([
		['a new path', '/b', ['/b']],
		['the same path again', '/a', []],
		['nothing (cancelled)', null, []]
	])('inside the window, choosing %s', async (_, chosen, changes) => {
		const { pickPath, context } = withDialog(() => Promise.resolve(chosen));
		const onchange = vi.fn();
		const { getByText, container } = render(PathPicker, {
			props: { value: '/a', kind: 'file', filters: [{ name: 'Audio', extensions: ['wav'] }], onchange },
			context
		});
		await fireEvent.click(getByText('Browse'));
		await waitFor(() => expect(pickPath).toHaveBeenCalled());
		expect(pickPath).toHaveBeenCalledWith({
			directory: false,
			multiple: false,
			defaultPath: '/a',
			filters: [{ name: 'Audio', extensions: ['wav'] }]
		});
		await Promise.resolve();
		expect(onchange.mock.calls.map((c) => c[0])).toEqual(changes);
		expect((container.querySelector('input') as HTMLInputElement).value).toBe(changes[0] ?? '/a');
	});

	it('asks for a directory without filters or default path when empty, and logs a failed dialog', async () => {
		const { pickPath, context } = withDialog(() => Promise.reject('no display'));
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		const onchange = vi.fn();
		const { getByText } = render(PathPicker, {
			props: { filters: [{ name: 'x', extensions: ['y'] }], onchange },
			context
		});
		await fireEvent.click(getByText('Browse'));
		await waitFor(() => expect(error).toHaveBeenCalledWith('Path dialog failed:', 'no display'));
		expect(pickPath.mock.calls[0][0]).toEqual({ directory: true, multiple: false });
		expect(onchange).not.toHaveBeenCalled();
	});

	it('reports a typed value when the field is left changed, and not when left as it was', async () => {
		const onchange = vi.fn();
		const { container } = render(PathPicker, { props: { value: '/a', onchange } });
		const field = container.querySelector('input') as HTMLInputElement;
		await fireEvent.focus(field);
		await fireEvent.blur(field);
		await fireEvent.focus(field);
		await fireEvent.input(field, { target: { value: '/typed' } });
		await fireEvent.blur(field);
		expect(onchange.mock.calls).toEqual([['/typed']]);
	});
});
