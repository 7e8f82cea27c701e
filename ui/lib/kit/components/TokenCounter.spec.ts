import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/svelte';
import { tick } from 'svelte';
import TokenCounter from './TokenCounter.svelte';

afterEach(cleanup);

const columns = (root: HTMLElement) =>
	Array.from(root.querySelectorAll<HTMLElement>('[data-digit-column]')).map((c) => ({
		shift: c.style.transform,
		ms: c.style.transition
	}));

describe('TokenCounter', () => {
	it('writes the value with the locale grouping', () => {
		const { container } = render(TokenCounter, { props: { value: 1234567 } });
		expect(container.textContent?.trim()).toBe('1,234,567');
	});

	it('animated from 999 to 1,000 moves four columns, slower to the left, and not the comma', async () => {
		const { container, rerender } = render(TokenCounter, { props: { value: 999, animated: true } });
		expect(columns(container).map((c) => c.ms)).toEqual([
			'transform 540ms ease-out',
			'transform 360ms ease-out',
			'transform 180ms ease-out'
		]);
		await rerender({ value: 1000 });
		await tick();
		expect(columns(container)).toEqual([
			{ shift: 'translateY(-1lh)', ms: 'transform 720ms ease-out' },
			{ shift: 'translateY(-0lh)', ms: 'transform 540ms ease-out' },
			{ shift: 'translateY(-0lh)', ms: 'transform 360ms ease-out' },
			{ shift: 'translateY(-0lh)', ms: 'transform 180ms ease-out' }
		]);
		const comma = container.querySelector('[data-separator]') as HTMLElement;
		expect(comma.textContent).toBe(',');
		expect(comma.style.transform).toBe('');
	});
});
