import { expect, it } from 'vitest';
import { compareVersions } from './versions';

it.each([
	['3.2.16-beta.1', '3.2.16', 0],
	['3.10.0', '3.9.9', 1],
	['no digits', '0.0.1', -1],
	['v3.2', '3.2.0', 0],
	['3.2.15.9', '3.2.15', 0],
	['3.2.15+build.7', '3.2.15', 0],
	['2', '10', -1],
	[null, '', 0]
])('compareVersions(%s, %s) has the sign %d', (a, b, sign) => {
	expect(Math.sign(compareVersions(a, b))).toBe(sign);
});
