import { expect, it } from 'vitest';
import type { HudProfile } from '$lib/platform/core/records/settings';
import { profileFor } from './profile';

const profile = (id: string, configs: string[], is_default = false) =>
	({ id, name: id, configs, is_default }) as HudProfile;

it.each([
	[
		'the first profile naming the configuration',
		[profile('d', [], true), profile('a', ['General']), profile('b', ['General'])],
		'a'
	],
	['else the default', [profile('a', ['Other']), profile('d', [], true)], 'd'],
	['else none', [profile('a', ['Other'])], null]
])('%s', (_, profiles, id) => {
	expect(profileFor({ profiles }, 'General')?.id ?? null).toBe(id);
});
