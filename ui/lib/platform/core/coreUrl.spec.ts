import { afterEach, describe, expect, it } from 'vitest';
import { CoreApiConfig } from './coreApiConfig';
import { resolveCoreUrl } from './coreUrl';

describe('resolveCoreUrl', () => {
	const base = CoreApiConfig.BASE;
	afterEach(() => {
		CoreApiConfig.BASE = base;
	});

	it.each([
		['avatars/a.png', 'http://127.0.0.2:5000/avatars/a.png'],
		['/avatars/a.png', 'http://127.0.0.2:5000/avatars/a.png'],
		['', ''],
		['http://127.0.0.1:1/x', 'http://127.0.0.1:1/x'],
		['https://example.invalid/x', 'https://example.invalid/x'],
		['data:image/png;base64,AA==', 'data:image/png;base64,AA=='],
		['blob:http://127.0.0.1/uuid', 'blob:http://127.0.0.1/uuid']
	])('%o gives %o', (address, url) => {
		CoreApiConfig.BASE = 'http://127.0.0.2:5000';
		expect(resolveCoreUrl(address)).toBe(url);
	});

	it('follows the base when the UI moves to another core', () => {
		CoreApiConfig.BASE = 'http://127.0.0.3:6000';
		expect(resolveCoreUrl('x')).toBe('http://127.0.0.3:6000/x');
	});
});
