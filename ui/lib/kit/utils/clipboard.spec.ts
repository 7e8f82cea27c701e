import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { copyToClipboard } from './clipboard';

let button: HTMLButtonElement;

beforeEach(() => {
	document.body.innerHTML = '<input name="key" value="from-field"><button>copy</button>';
	button = document.querySelector('button') as HTMLButtonElement;
});

afterEach(() => {
	Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true });
	document.body.innerHTML = '';
});

const flush = () => new Promise((r) => setTimeout(r, 0));

describe('copyToClipboard', () => {
	it('copies a text, the value of a named field, or nothing, following parameter changes', async () => {
		const writeText = vi.fn().mockResolvedValue(undefined);
		Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
		const action = copyToClipboard(button, 'fixed');
		button.click();
		action.update({ input: 'key' });
		await flush();
		button.click();
		action.update({ input: 'missing' });
		button.click();
		action.update(42);
		button.click();
		await flush();
		expect(writeText.mock.calls.map((c) => c[0])).toEqual(['fixed', 'from-field', '', '']);
		action.destroy();
		button.click();
		expect(writeText).toHaveBeenCalledTimes(4);
	});

	it('without the clipboard API copies through a selected text area, leaving nothing behind', async () => {
		Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true });
		let selected = '';
		const exec = vi.fn(() => {
			selected = (document.activeElement as HTMLTextAreaElement | null)?.value ?? selected;
			const area = document.querySelector('textarea');
			selected = area?.value ?? selected;
			return true;
		});
		Object.defineProperty(document, 'execCommand', { value: exec, configurable: true });
		copyToClipboard(button, 'over http');
		button.click();
		await flush();
		expect(exec).toHaveBeenCalledWith('copy');
		expect(selected).toBe('over http');
		expect(document.querySelector('textarea')).toBeNull();
	});

	it('warns about a refused write without naming the text', async () => {
		Object.defineProperty(navigator, 'clipboard', {
			value: { writeText: vi.fn().mockRejectedValue(new Error('denied')) },
			configurable: true
		});
		const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
		copyToClipboard(button, 'sk-secret');
		button.click();
		await flush();
		expect(warn).toHaveBeenCalledWith('clipboard action failed:', expect.any(Error));
		expect(JSON.stringify(warn.mock.calls)).not.toContain('sk-secret');
	});
});
