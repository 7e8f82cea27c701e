import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import PathPicker from './PathPicker.svelte';

const BRIDGE = '__CORVANE_BRIDGE__';

function nativeWindow(answer: () => Promise<unknown>) {
	const invoke = vi.fn((_cmd: string, _args?: Record<string, unknown>) => answer());
	(window as unknown as Record<string, unknown>)[BRIDGE] = { invoke, listen: vi.fn() };
	return invoke;
}

afterEach(() => {
	cleanup();
	delete (window as unknown as Record<string, unknown>)[BRIDGE];
});

describe('PathPicker', () => {
	it('shows no Browse button outside the application window', () => {
		const { queryByText } = render(PathPicker, { props: { value: '/a' } });
		expect(queryByText('Browse')).toBeNull();
	});

	it.each([
		['a new path', '/b', ['/b']],
		['the same path again', '/a', []],
		['nothing (cancelled)', null, []]
	])('inside the window, choosing %s', async (_, chosen, changes) => {
		const invoke = nativeWindow(() => Promise.resolve(chosen));
		const onchange = vi.fn();
		const { getByText, container } = render(PathPicker, {
			props: { value: '/a', kind: 'file', filters: [{ name: 'Audio', extensions: ['wav'] }], onchange }
		});
		await fireEvent.click(getByText('Browse'));
		await waitFor(() => expect(invoke).toHaveBeenCalled());
		expect(invoke).toHaveBeenCalledWith('plugin:dialog|open', {
			options: { directory: false, multiple: false, defaultPath: '/a', filters: [{ name: 'Audio', extensions: ['wav'] }] }
		});
		await Promise.resolve();
		expect(onchange.mock.calls.map((c) => c[0])).toEqual(changes);
		expect((container.querySelector('input') as HTMLInputElement).value).toBe(changes[0] ?? '/a');
	});

	it('asks for a directory without filters or default path when empty, and logs a failed dialog', async () => {
		const invoke = nativeWindow(() => Promise.reject('no display'));
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		const onchange = vi.fn();
		const { getByText } = render(PathPicker, { props: { filters: [{ name: 'x', extensions: ['y'] }], onchange } });
		await fireEvent.click(getByText('Browse'));
		await waitFor(() => expect(error).toHaveBeenCalledWith('Path dialog failed:', 'no display'));
		expect(invoke.mock.calls[0][1]).toEqual({ options: { directory: true, multiple: false } });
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
