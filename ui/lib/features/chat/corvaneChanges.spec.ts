import { beforeEach, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import { ConfigService } from '$lib/platform/core';
import type { CorvaneConfig } from '$lib/platform/core/records/configuration';
import { corvanesConfigsStore, currentConfigDir } from '$lib/features/workspace';
import { featureChange, saveChange, volumeChange, withModel } from './corvaneChanges';

const clippy = (): CorvaneConfig => ({
	name: 'Clippy',
	features: { conversation_provider: 'openai', tts_provider: 'edge_tts', condense_conversation: true },
	sound: { volume: 0.7 } as CorvaneConfig['sound'],
	openai: { conversation_model: 'gpt-4o-mini' } as CorvaneConfig['openai']
});

beforeEach(() => {
	currentConfigDir.set({ name: 'General' } as never);
	corvanesConfigsStore.set({ Clippy: clippy() });
});

describe('Corvane changes', () => {
	it('two quick changes both hold: each copy is made when its save goes out', async () => {
		let release: () => void = () => {};
		const save = vi
			.spyOn(ConfigService, 'saveCorvaneConfig')
			.mockImplementationOnce((() => new Promise<void>((done) => (release = done))) as never)
			.mockResolvedValue(undefined as never);
		const first = saveChange('Clippy', volumeChange(0.33));
		const second = saveChange('Clippy', featureChange('tts_provider', 'openai'));
		release();
		expect(await Promise.all([first, second])).toEqual([true, true]);
		const sent = save.mock.calls.map(
			([args]) => (args as { requestBody: { corvane_config: CorvaneConfig } }).requestBody
		);
		expect(sent[1].corvane_config.sound?.volume).toBe(0.33);
		expect(sent[1].corvane_config.features?.tts_provider).toBe('openai');
		expect(sent[0]).toMatchObject({
			corvane_file: { file: 'Clippy.yaml', name: 'Clippy', is_deleted: false, avatar: '' }
		});
		const stored = get(corvanesConfigsStore)!.Clippy;
		expect([stored.sound?.volume, stored.features?.tts_provider]).toEqual([0.33, 'openai']);
	});

	it('a failed save changes nothing', async () => {
		vi.spyOn(ConfigService, 'saveCorvaneConfig').mockRejectedValue(new Error('no') as never);
		vi.spyOn(console, 'error').mockImplementation(() => {});
		expect(await saveChange('Clippy', volumeChange(0))).toBe(false);
		expect(get(corvanesConfigsStore)!.Clippy.sound?.volume).toBe(0.7);
	});

	it('sets the model where the provider keeps it, deeply copied, and not for a provider without one', () => {
		const original = clippy();
		const changed = withModel(original, 'gpt-4o')!;
		expect(changed.openai?.conversation_model).toBe('gpt-4o');
		expect(original.openai?.conversation_model).toBe('gpt-4o-mini');
		const pro = withModel(
			{ ...original, features: { ...original.features!, conversation_provider: 'corvane_pro' } },
			''
		)!;
		expect(pro.corvane_pro).toEqual({ conversation_deployment: '' });
		expect(
			withModel({ ...original, features: { ...original.features!, conversation_provider: 'other' } }, 'x')
		).toBeNull();
	});
});
