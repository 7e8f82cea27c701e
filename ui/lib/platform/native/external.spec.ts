import { afterEach, describe, expect, it, vi } from 'vitest';
import { openUrl } from './external';

const BRIDGE = '__CORVANE_BRIDGE__';

afterEach(() => {
	delete (window as unknown as Record<string, unknown>)[BRIDGE];
});

function nativeWindow(invoke: (cmd: string, args: unknown) => Promise<unknown>) {
	const spy = vi.fn(invoke);
	(window as unknown as Record<string, unknown>)[BRIDGE] = { invoke: spy, listen: vi.fn() };
	return spy;
}

describe('openUrl', () => {
	it('inside the window asks the native side and opens no browser window', async () => {
		const open = vi.spyOn(window, 'open').mockReturnValue(null);
		const invoke = nativeWindow(() => Promise.resolve(null));
		await openUrl('https://example.org/a');
		expect(invoke).toHaveBeenCalledWith('open_external', { url: 'https://example.org/a' });
		expect(open).not.toHaveBeenCalled();
	});

	it('falls back to a browser window without opener when the native side refuses', async () => {
		const open = vi.spyOn(window, 'open').mockReturnValue(null);
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		nativeWindow(() => Promise.reject('no handler'));
		await expect(openUrl('mailto:a@b.test')).resolves.toBeUndefined();
		expect(error).toHaveBeenCalled();
		expect(open).toHaveBeenCalledWith('mailto:a@b.test', '_blank', 'noopener,noreferrer');
	});

	it.each(['javascript:alert(1)', 'data:text/html,<script>1</script>', ' JAVASCRIPT:x', 'tel:1', '/terms'])(
		'never opens an address outside the rule in a browser window: %s',
		async (url) => {
			const open = vi.spyOn(window, 'open').mockReturnValue(null);
			vi.spyOn(console, 'warn').mockImplementation(() => {});
			await openUrl(url);
			expect(open).not.toHaveBeenCalled();
		}
	);
});
