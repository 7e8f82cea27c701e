import { describe, expect, it } from 'vitest';
import { isOutsideAddress } from './links';

describe('the rule for addresses that may leave the program', () => {
	it.each([
		['https://example.org/a', true],
		['http://example.org', true],
		['mailto:someone@example.org', true],
		['https://', true],
		['HTTPS://example.org', false],
		['Mailto:someone@example.org', false],
		[' https://example.org', false],
		['https:/example.org', false],
		['https:example.org', false],
		['tel:+4912345', false],
		['javascript:alert(1)', false],
		['data:text/html,x', false],
		['file:///etc/passwd', false],
		['corvane://auth/callback', false],
		['//example.org', false],
		['/terms', false],
		['', false]
	])('%s → %s', (url, allowed) => {
		expect(isOutsideAddress(url)).toBe(allowed);
	});
});
