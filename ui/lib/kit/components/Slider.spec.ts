import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import './testDom';
import Slider from './Slider.svelte';

afterEach(cleanup);

describe('Slider', () => {
	it.each([
		['1.5', [1.5]],
		['-2', [-2]],
		['abc', []]
	])('typing %o into the number box sets %o, unclamped', async (typed, changes) => {
		const onchange = vi.fn();
		const { container } = render(Slider, { props: { value: 0.5, min: 0, max: 1, onchange } });
		const box = container.querySelector('[data-number-box]') as HTMLInputElement;
		await fireEvent.change(box, { target: { value: typed } });
		expect(onchange.mock.calls.map((c) => c[0])).toEqual(changes);
	});
});
