import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { tick } from 'svelte';
import SecretInput from './SecretInput.svelte';

let writeText: ReturnType<typeof vi.fn>;

beforeEach(() => {
	writeText = vi.fn().mockResolvedValue(undefined);
	Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
	vi.useFakeTimers();
});

afterEach(() => {
	vi.useRealTimers();
	cleanup();
});

describe('SecretInput', () => {
	it('copies once for two quick clicks and takes clicks again after 1000 ms', async () => {
		const { container } = render(SecretInput, { props: { name: 'openai', value: 'sk-1' } });
		const copy = container.querySelector('[data-copy]') as HTMLButtonElement;
		await fireEvent.click(copy);
		await tick();
		await fireEvent.click(copy);
		expect(writeText).toHaveBeenCalledTimes(1);
		expect(writeText).toHaveBeenCalledWith('sk-1');
		expect(copy.disabled).toBe(true);
		await vi.advanceTimersByTimeAsync(999);
		expect(copy.disabled).toBe(true);
		await vi.advanceTimersByTimeAsync(1);
		expect(copy.disabled).toBe(false);
		await fireEvent.click(copy);
		expect(writeText).toHaveBeenCalledTimes(2);
	});

	it('masks the value, reveals it on demand, and reports a committed change with the name', async () => {
		const changes: unknown[] = [];
		const { container } = render(SecretInput, {
			props: { name: 'hume', value: 'secret-value', onchangeSecret: (e: CustomEvent) => changes.push(e.detail) }
		});
		const field = container.querySelector('input') as HTMLInputElement;
		expect([field.type, field.name, field.title, field.autocomplete]).toEqual(['password', 'hume', 'hume', 'off']);
		// The value lives in the field's property only, never in markup or attributes.
		expect(container.innerHTML).not.toContain('secret-value');
		await fireEvent.click(container.querySelector('[aria-pressed]') as HTMLElement);
		expect(field.type).toBe('text');
		await fireEvent.input(field, { target: { value: 'typing' } });
		expect(changes).toEqual([]);
		await fireEvent.change(field);
		expect(changes).toEqual([{ secret_name: 'hume', value: 'typing' }]);
	});
});
