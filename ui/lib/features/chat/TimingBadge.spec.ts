import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import '$lib/kit/components/testDom';
import type { TerminalEntry } from '$lib/features/workspace';
import TimingBadge from './TimingBadge.svelte';

afterEach(cleanup);

const entry: TerminalEntry = {
	message: 'Echo: Hello',
	logType: 'corvane',
	source: 'corvane',
	additional_data: {},
	benchmark_result: {
		label: 'Total',
		execution_time_ms: 900,
		formatted_execution_time: '900ms',
		snapshots: [{ label: '⚡ Weather', execution_time_ms: 880, formatted_execution_time: '880ms' }]
	}
};

const table = () => document.querySelector('[data-timing-table]');

describe('TimingBadge', () => {
	it('keeps no popover in the page until asked, and opens on the first click of a trigger never approached', async () => {
		render(TimingBadge, { props: { entry } });
		expect(document.querySelector('[data-part="positioner"]')).toBeNull();
		// A keyboard's Enter arrives as a click without any pointer before it.
		await fireEvent.click(document.querySelector('button')!);
		await waitFor(() => expect(table()?.textContent).toContain('Weather'));
		expect(document.querySelector('button')!.getAttribute('aria-expanded')).toBe('true');
	});

	it('starts the popover when the pointer comes near, still closed, and a click then opens it', async () => {
		render(TimingBadge, { props: { entry } });
		await fireEvent.pointerEnter(document.querySelector('button')!);
		const trigger = document.querySelector('[data-part="trigger"]');
		expect(trigger?.getAttribute('aria-expanded')).toBe('false');
		expect(table()).toBeNull();
		await fireEvent.click(trigger!);
		await waitFor(() => expect(table()).not.toBeNull());
	});
});
