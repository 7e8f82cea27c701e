import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import Button from './Button.svelte';

afterEach(cleanup);

describe('Button', () => {
	it.each([
		['loading', { loading: true }],
		['disabled', { disabled: true }]
	])('a %s button does not run its click handler', async (_, props) => {
		const onclick = vi.fn();
		const { getByRole } = render(Button, { props: { ...props, onclick } });
		const button = getByRole('button');
		await fireEvent.click(button);
		expect(onclick).not.toHaveBeenCalled();
		expect(button).toHaveProperty('disabled', true);
	});

	it('shows the progress indicator in place of the icon while loading, and marks the button busy', async () => {
		const { getByRole, container, rerender } = render(Button, { props: { template: 'ai-action' } });
		const icons = () => container.querySelectorAll('svg.lucide-icon').length;
		expect(icons()).toBe(1);
		await rerender({ loading: true });
		expect(getByRole('button').getAttribute('aria-busy')).toBe('true');
		expect(container.querySelector('[data-progress-indicator]')).not.toBeNull();
		expect(icons()).toBe(0);
	});

	it.each([
		[{ target: '_blank' }, 'noopener noreferrer'],
		[{ target: '_blank', rel: 'external' }, 'external'],
		[{ target: '_self' }, null]
	])('link button %o gets rel %s', (props, rel) => {
		const { getByRole } = render(Button, { props: { href: 'https://example.org/', ...props } });
		expect(getByRole('link').getAttribute('rel')).toBe(rel);
	});

	it('labels the close template "Close" when it has no children', () => {
		const { getByRole } = render(Button, { props: { template: 'close' } });
		expect(getByRole('button').textContent?.trim()).toBe('Close');
	});
});
