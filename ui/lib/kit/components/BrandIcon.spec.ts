import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/svelte';
import BrandIcon from './BrandIcon.svelte';
import { BRAND_PATHS } from './brandMarks';

afterEach(cleanup);

describe('BrandIcon', () => {
	it.each(['discord', 'github', 'patreon'] as const)('%s is one filled path in a 24 × 24 box', (name) => {
		expect(BRAND_PATHS[name]).toMatch(/^M[\d.\s-]/);
		const { container } = render(BrandIcon, { name });
		const svg = container.querySelector('svg')!;
		expect(svg.getAttribute('viewBox')).toBe('0 0 24 24');
		expect(svg.getAttribute('fill')).toBe('currentColor');
		expect(svg.getAttribute('aria-hidden')).toBe('true');
		expect(svg.getAttribute('class')).toBe('size-4');
		expect(svg.querySelectorAll('path')).toHaveLength(1);
	});
});
