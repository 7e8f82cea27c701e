import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import { tick } from 'svelte';
import './testDom';
import Select, { filterOptions } from './Select.svelte';

afterEach(cleanup);

const OPTIONS = [
	{ value: 'recommended', label: 'Recommended' },
	{ value: 'name_asc', label: 'Name (A-Z)' },
	{ value: 'name_desc', label: 'Name (Z-A)' }
];

describe('Select', () => {
	it.each([
		['', ['recommended', 'name_asc', 'name_desc']],
		['NAME', ['name_asc', 'name_desc']],
		['  a-z ', ['name_asc']],
		['nothing like it', ['recommended', 'name_asc', 'name_desc']],
		['name (a-z)', ['recommended', 'name_asc', 'name_desc'], 'Name (A-Z)']
	])('typing %o leaves %o', (typed, values, current = '') => {
		expect(filterOptions(OPTIONS, typed, current).map((o) => o.value)).toEqual(values);
	});

	it('shows the chosen label, filters while typing and reports a pick once', async () => {
		const onchange = vi.fn();
		const { container, rerender } = render(Select, { props: { options: OPTIONS, value: 'recommended', onchange } });
		const input = container.querySelector('input') as HTMLInputElement;
		await tick();
		expect(input.value).toBe('Recommended');
		input.focus();
		await fireEvent.input(input, { target: { value: 'z-a' } });
		await waitFor(() =>
			expect([...document.querySelectorAll('[data-option]')].map((e) => e.getAttribute('data-option'))).toEqual([
				'name_desc'
			])
		);
		await fireEvent.click(document.querySelector('[data-option="name_desc"]') as HTMLElement);
		await waitFor(() => expect(onchange.mock.calls).toEqual([['name_desc']]));
		expect(input.value).toBe('Name (Z-A)');
		await rerender({ value: 'name_asc' });
		await waitFor(() => expect(input.value).toBe('Name (A-Z)'));
		expect(onchange).toHaveBeenCalledTimes(1);
	});
});
