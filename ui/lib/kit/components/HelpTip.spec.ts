import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/svelte';
import HelpTip from './HelpTip.svelte';

afterEach(cleanup);

describe('HelpTip', () => {
	it.each([
		['', false],
		['<b></b><br/>', false],
		['  <i> </i> ', false],
		['<b>Bold</b> <img src=x onerror="window.__hit=1">help', true]
	])('text %o shows an icon: %s', (text, shown) => {
		const { container } = render(HelpTip, { props: { text } });
		const trigger = container.querySelector('[data-part="trigger"]');
		expect(trigger !== null).toBe(shown);
		if (trigger) {
			expect(trigger.getAttribute('aria-label')).toBe('Bold help');
			expect(document.body.querySelector('img')).toBeNull();
		}
	});
});
