import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { secrets } from '$lib/features/settings';
import {
	getAiProviderRegistry,
	getSttProviderRegistry,
	getTtsProviderRegistry,
	getTtsProviders,
	isProviderKeySet,
	providerSecretKeys
} from './providers';

const stat = resolve(import.meta.dirname, '../../../static');
const registries = [getAiProviderRegistry(), getTtsProviderRegistry(), getSttProviderRegistry()];

describe('providers', () => {
	it('offers XVASynth only when asked, at the end', () => {
		expect(getTtsProviders()).toHaveLength(8);
		expect(getTtsProviders()).not.toContain('xvasynth');
		expect(getTtsProviders(true)).toEqual([...getTtsProviders(), 'xvasynth']);
	});

	it('gives every registry entry a shipped logo, the 18 of them our own plain marks', () => {
		const shipped = readdirSync(`${stat}/assets/providers`);
		expect(shipped).toHaveLength(18);
		for (const registry of registries)
			for (const info of Object.values(registry)) expect(existsSync(stat + info.logo), info.logo).toBe(true);
		for (const name of shipped.filter((f) => f.endsWith('.svg'))) {
			const svg = readFileSync(`${stat}/assets/providers/${name}`, 'utf8');
			expect(svg, name).not.toMatch(/<script|<image|href=/);
		}
	});

	it('registries hold 10, 10 and 2 entries; a key-required provider always names its secret', () => {
		expect(registries.map((r) => Object.keys(r).length)).toEqual([10, 10, 2]);
		for (const registry of registries)
			for (const info of Object.values(registry)) {
				if (info.apiKeyRequired) expect(providerSecretKeys[info.id], info.id).toBe(info.id);
				expect(info.name, info.id).not.toBe('');
			}
		expect(getAiProviderRegistry().perplexity.description).toMatch(/can(no|')t run commands/i);
	});

	it('counts a key as set only for a non-empty secret of a provider that has one', () => {
		secrets.set({ openai: 'sk', groq: '', local_llm: 'x' });
		expect(['openai', 'groq', 'local_llm', 'hume'].map((p) => isProviderKeySet(p))).toEqual([
			true,
			false,
			false,
			false
		]);
		expect(isProviderKeySet('hume', { hume: 'h' })).toBe(true);
	});
});
