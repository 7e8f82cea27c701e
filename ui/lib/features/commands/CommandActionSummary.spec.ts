import { cleanup, render } from '@testing-library/svelte';
import { afterEach, expect, it, vi } from 'vitest';
import type { CommandAction } from '$lib/platform/core/records/configuration';
import '$lib/kit/components/testDom';
import CommandActionSummary from './CommandActionSummary.svelte';

afterEach(cleanup);

const actions: CommandAction[] = [
	{ keyboard: { hotkey: 'a' } },
	{ wait: 1 },
	{ write: 'hi' },
	{ keyboard: { hotkey: 'b' } }
];

it('keeps the leading badges that fit, counts the rest, and measures the badges again only when the actions change', async () => {
	let room = 110;
	const measure = vi.fn((badges: HTMLElement[]) => ({ widths: badges.map(() => 50), available: room }));
	const view = render(CommandActionSummary, { actions, truncate: true, measure });
	const shown = () => [...view.container.querySelectorAll('[data-badge]')].map((b) => b.textContent);
	const more = () => view.container.querySelector('[data-more]')?.textContent;
	await vi.waitFor(() => expect(more()).toBe('+2'));
	expect(shown()).toEqual(['a', '1s']);
	const laidOut = measure.mock.calls.filter(([badges]) => badges.length > 0).length;

	room = 1000;
	await view.rerender({ actions: [...actions, { wait: 0.5 }] });
	await vi.waitFor(() => expect(measure.mock.calls.filter(([badges]) => badges.length > 0).length).toBe(laidOut + 1));
	await vi.waitFor(() => expect(shown()).toEqual(['a', '1s', 'hi', 'b', '.5s']));
	expect(more()).toBeUndefined();
});
