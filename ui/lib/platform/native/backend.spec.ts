import { describe, expect, it, vi } from 'vitest';
import { fakeBridge } from './fakeBridge.testing';
import { browserBackend } from '.';

describe('openUrl', () => {
	it('inside the window asks the native side and opens no browser window', async () => {
		const open = vi.spyOn(window, 'open').mockReturnValue(null);
		const fake = fakeBridge({ open_external: () => null });
		await fake.backend.openUrl('https://example.org/a');
		expect(fake.calls).toEqual([{ cmd: 'open_external', args: { url: 'https://example.org/a' } }]);
		expect(open).not.toHaveBeenCalled();
	});

	it('falls back to a browser window without opener when the native side refuses', async () => {
		const open = vi.spyOn(window, 'open').mockReturnValue(null);
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		const fake = fakeBridge({
			open_external: () => {
				throw 'no handler';
			}
		});
		await expect(fake.backend.openUrl('mailto:a@b.test')).resolves.toBeUndefined();
		expect(error).toHaveBeenCalled();
		expect(open).toHaveBeenCalledWith('mailto:a@b.test', '_blank', 'noopener,noreferrer');
	});

	it.each([
		'javascript:alert(1)',
		'data:text/html,<script>1</script>',
		' JAVASCRIPT:x',
		'tel:1',
		'/terms',
		'HTTPS://x.test'
	])('never opens an address outside the rule in a browser window: %s', async (url) => {
		const open = vi.spyOn(window, 'open').mockReturnValue(null);
		vi.spyOn(console, 'warn').mockImplementation(() => {});
		vi.spyOn(console, 'error').mockImplementation(() => {});
		await browserBackend().openUrl(url);
		await fakeBridge().backend.openUrl(url);
		expect(open).not.toHaveBeenCalled();
	});
});
