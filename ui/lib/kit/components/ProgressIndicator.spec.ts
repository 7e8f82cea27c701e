import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/svelte';
import ProgressIndicator from './ProgressIndicator.svelte';

afterEach(cleanup);

describe('ProgressIndicator', () => {
	it.each([
		[{}, null],
		[{ label: 'models' }, 'Loading models...'],
		[{ label: '' }, 'Loading...'],
		[{ text: 'Saving' }, 'Saving'],
		[{ text: '', label: 'models' }, ''],
		[{ text: '' }, '']
	])('%o shows the text %o', (props, text) => {
		const { container } = render(ProgressIndicator, { props });
		expect(container.querySelector('svg')).not.toBeNull();
		const caption = container.querySelector('[data-progress-text]');
		expect(caption === null ? null : caption.textContent).toBe(text);
	});

	it('is determinate only with a progress', () => {
		const { container, rerender } = render(ProgressIndicator, { props: { progress: 40 } });
		const root = () => container.querySelector('[data-scope="progress"][data-part="root"]') as HTMLElement;
		expect(root().getAttribute('data-state')).not.toBe('indeterminate');
		rerender({ progress: undefined });
		return Promise.resolve().then(() => expect(root().getAttribute('data-state')).toBe('indeterminate'));
	});
});
