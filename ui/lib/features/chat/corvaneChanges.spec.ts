import { beforeEach, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import { ConfigService, CoreService } from '$lib/platform/core';
import type { CorvaneConfig } from '$lib/platform/core/records/configuration';
import { corvanesConfigsStore, currentConfigDir } from '$lib/features/workspace';
import { featureChange, loadModels, loadModelsReported, saveChange, volumeChange, withModel } from './corvaneChanges';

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

describe('model lists', () => {
	it.each([
		['openai', 'getOpenaiModels', [{ id: 'gpt-4o' }, { id: 'whisper-1' }], [['gpt-4o', 'gpt-4o']]],
		[
			'google',
			'getGoogleModels',
			[{ name: 'models/gemini-pro', displayName: 'Gemini Pro' }, { name: 'models/x' }],
			[['Gemini Pro', 'gemini-pro']]
		],
		[
			'groq',
			'getGroqModels',
			[
				{ id: 'llama', active: true },
				{ id: 'whisper-large', active: true },
				{ id: 'old', active: false }
			],
			[['llama', 'llama']]
		],
		[
			'mistral',
			'getMistralModels',
			[{ id: 'm1', name: 'Mistral One' }, { id: 'm2' }],
			[
				['Mistral One', 'm1'],
				['m2', 'm2']
			]
		],
		[
			'corvane_pro',
			'getCorvaneProModels',
			[
				{ id: 'a', name: 'A' },
				{ id: 'b', name: 'B', is_default: true },
				{ id: 'c', name: 'C', available: false }
			],
			[
				['Automatic / default (B)', ''],
				['A', 'a']
			]
		]
	])('%s', async (provider, operation, answer, expected) => {
		vi.spyOn(CoreService, operation as 'getOpenaiModels').mockResolvedValue(answer as never);
		const options = await loadModels(provider);
		expect(options.map((o) => [o.label, o.value])).toEqual(expected);
	});

	it('offers none for an unknown provider or a failed load', async () => {
		expect(await loadModels('other')).toEqual([]);
		vi.spyOn(CoreService, 'getXaiModels').mockRejectedValue(new Error('down') as never);
		vi.spyOn(console, 'error').mockImplementation(() => {});
		expect(await loadModelsReported('xai')).toEqual([]);
	});
});
