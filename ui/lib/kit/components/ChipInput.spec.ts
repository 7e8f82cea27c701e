import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { tick } from 'svelte';
import ChipInput from './ChipInput.svelte';

afterEach(cleanup);

function setup(value: string[]) {
	const calls: string[] = [];
	const view = render(ChipInput, {
		props: { value, onAdd: (v: string) => calls.push(`add ${v}`), onRemove: (v: string) => calls.push(`remove ${v}`) }
	});
	return { calls, ...view };
}

describe('ChipInput', () => {
	it('reports a replaced list as additions first, then removals, and nothing at start', async () => {
		const { calls, rerender } = setup(['a', 'b']);
		await tick();
		expect(calls).toEqual([]);
		await rerender({ value: ['b', 'c'] });
		await tick();
		expect(calls).toEqual(['add c', 'remove a']);
	});

	it('turns typed text into a chip on Enter and drops a chip through its delete control', async () => {
		const { calls, container, getAllByLabelText } = setup(['a']);
		const field = container.querySelector('input[data-part="input"]') as HTMLInputElement;
		field.focus();
		await fireEvent.focus(field);
		await fireEvent.input(field, { target: { value: 'new' } });
		await fireEvent.keyDown(field, { key: 'Enter' });
		await tick();
		expect(Array.from(container.querySelectorAll('[data-part="item-text"]')).map((e) => e.textContent)).toEqual([
			'a',
			'new'
		]);
		await fireEvent.click(getAllByLabelText('Remove tag')[0]);
		await tick();
		expect(calls).toEqual(['add new', 'remove a']);
	});
});
