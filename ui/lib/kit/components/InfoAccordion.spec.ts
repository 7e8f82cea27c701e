import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import { tick } from 'svelte';
import './testDom';
import InfoAccordion from './InfoAccordion.svelte';

afterEach(cleanup);

const items = [
	{ title: 'One', html: '<p>first</p>' },
	{ title: 'Two', html: '<p>second <a href="https://example.org/">link</a></p>' },
	{ title: 'Three', html: '<p>third</p><script>window.__hit = 1</script>' }
];

function setup(defaultOpen: boolean) {
	const view = render(InfoAccordion, { props: { items, defaultOpen } });
	const shown = () =>
		Array.from(view.container.querySelectorAll('[data-part="item-content"]')).map((c) => c.textContent?.trim());
	const click = async (title: string) => {
		await fireEvent.click(view.getByText(title));
		await tick();
	};
	return { shown, click, ...view };
}

describe('InfoAccordion', () => {
	it('starts all open with defaultOpen; a click on an open item closes all, then opens only that one', async () => {
		const { shown, click } = setup(true);
		expect(shown()).toEqual(['first', 'second link', 'third']);
		await click('Two');
		await waitFor(() => expect(shown()).toEqual([]));
		await click('Two');
		await waitFor(() => expect(shown()).toEqual(['second link']));
	});

	it('starts closed; opening one item closes the others', async () => {
		const { shown, click } = setup(false);
		expect(shown()).toEqual([]);
		await click('One');
		await waitFor(() => expect(shown()).toEqual(['first']));
		await click('Three');
		await waitFor(() => expect(shown()).toEqual(['third']));
		expect((window as unknown as { __hit?: number }).__hit).toBeUndefined();
	});
});
