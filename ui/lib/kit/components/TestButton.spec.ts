import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import './testDom';
import TestButton from './TestButton.svelte';

afterEach(cleanup);

const outcome = () => document.querySelector<HTMLElement>('[data-test-button]')!.dataset.outcome;
const message = () => document.querySelector('[data-test-message]')?.textContent;
// The button's outline and the dot share the outcome's colour.
const colours = () => [
	document.querySelector('button')!.className.match(/preset-outlined-(\w+)-500/)?.[1],
	document.querySelector<HTMLElement>('[data-test-dot]')!.className.match(/bg-(\w+)-500/)?.[1]
];

describe('TestButton', () => {
	it.each([
		['an answer of success', () => Promise.resolve({ success: true }), 'ok', 'Connection successful!', 'success'],
		['a failed answer', () => Promise.resolve({ success: false, error: 'Refused' }), 'failed', 'Refused', 'error'],
		['a failed answer without a reason', () => Promise.resolve({ success: false }), 'failed', undefined, 'error'],
		['a thrown error', () => Promise.reject(new Error('Timed out')), 'failed', 'Timed out', 'error'],
		['a thrown non-error', () => Promise.reject('nope'), 'failed', 'Connection failed', 'error']
	])('shows %s in its popover and colours', async (_, testFn, state, text, colour) => {
		render(TestButton, { props: { testFn } });
		expect(colours()).toEqual(['surface', 'surface']);
		await fireEvent.click(document.querySelector('button')!);
		await waitFor(() => expect(outcome()).toBe(state));
		expect(message()).toBe(text);
		expect(colours()).toEqual([colour, colour]);
	});

	it('is disabled while testing, and reset drops a late answer', async () => {
		let answer: (value: { success: boolean }) => void = () => {};
		const testFn = vi.fn(() => new Promise<{ success: boolean }>((done) => (answer = done)));
		const { component } = render(TestButton, { props: { testFn } });
		await fireEvent.click(document.querySelector('button')!);
		expect(document.querySelector('button')!.disabled).toBe(true);
		component.reset();
		answer({ success: true });
		await new Promise((r) => setTimeout(r, 0));
		expect(outcome()).toBe('idle');
		expect(document.querySelector('button')!.disabled).toBe(false);
	});
});
