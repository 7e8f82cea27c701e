import { describe, expect, it, vi } from 'vitest';
import type { CorvaneProModel } from '$lib/platform/core/records/conversation';
import { createModelMetadata, findModelMetadata } from './modelMetadata';

const cache = new Map(
	Object.entries({
		'gpt-4o': { max_tokens: 1 },
		'openai/gpt-4.1': { max_tokens: 2 },
		'google/gpt-4.1': { max_tokens: 3 },
		'mistral/mistral-large': { max_tokens: 4 },
		'anthropic/claude-3-5-sonnet-20241022': { max_tokens: 5 },
		llama: { max_tokens: 6 }
	})
);

describe('findModelMetadata', () => {
	it.each<[string, number | undefined, string]>([
		['gpt-4o', 1, 'the exact key first'],
		['gpt-4.1', 2, 'then the prefixes, openai/ before google/'],
		['mistral-large', 4, 'a later prefix'],
		['claude-3-5-sonnet', 5, 'then a key that contains the id'],
		['meta/llama-3-70b', 6, 'or one the id contains'],
		['', undefined, 'an empty id'],
		['whisper', undefined, 'nothing either way']
	])('%s → %s (%s)', (id, tokens) => {
		expect(findModelMetadata(cache, id).max_tokens).toBe(tokens);
	});
});

describe('createModelMetadata', () => {
	it('loads once for concurrent lookups, keeps records only, and answers an empty id without a request', async () => {
		const getModelMetadataAll = vi.fn(async () => ({ a: { max_tokens: 1 }, b: 'text', c: null, d: [1], 'x/e': {} }));
		const meta = createModelMetadata({ getModelMetadataAll, getCorvaneProModels: vi.fn() });
		expect(await meta.lookupModelMetadata('')).toEqual({});
		expect(getModelMetadataAll).not.toHaveBeenCalled();
		const [a, many] = await Promise.all([
			meta.lookupModelMetadata('a'),
			meta.lookupModelMetadataMany(['b', 'a', 'c', 'd', 'zzz'])
		]);
		expect(a).toEqual({ max_tokens: 1 });
		// "b", "c" and "d" held no record, so "b" finds nothing; "e" would be found through containment.
		expect(many).toEqual({ a: { max_tokens: 1 } });
		expect(getModelMetadataAll).toHaveBeenCalledTimes(1);
	});

	it('logs a failed load once and never asks again', async () => {
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		const getModelMetadataAll = vi.fn(async () => {
			throw new Error('down');
		});
		const meta = createModelMetadata({ getModelMetadataAll, getCorvaneProModels: vi.fn() });
		expect(await Promise.all([meta.lookupModelMetadata('a'), meta.lookupModelMetadata('b')])).toEqual([{}, {}]);
		expect(await meta.lookupModelMetadata('a')).toEqual({});
		expect(getModelMetadataAll).toHaveBeenCalledTimes(1);
		expect(error).toHaveBeenCalledWith('Failed to fetch model metadata:', expect.any(Error));
	});

	it.each<[CorvaneProModel[], string | null, string]>([
		[
			[
				{ id: 'a', name: 'A', available: false },
				{ id: 'b', name: 'B' },
				{ id: 'c', name: 'C' }
			],
			'b',
			'first available'
		],
		[
			[
				{ id: 'a', name: 'A' },
				{ id: 'b', name: 'B', is_default: true }
			],
			'b',
			'the marked one'
		],
		[
			[
				{ id: 'a', name: 'A', available: false, is_default: true },
				{ id: 'b', name: 'B' }
			],
			'b',
			'a marked one must be available'
		],
		[[], null, 'an empty list']
	])('defaultCorvaneProModel of %j is %s (%s), asked once', async (models, id) => {
		const getCorvaneProModels = vi.fn(async () => models);
		const meta = createModelMetadata({ getModelMetadataAll: vi.fn(), getCorvaneProModels });
		const first = await meta.defaultCorvaneProModel();
		expect(first?.id ?? null).toBe(id);
		expect(await meta.defaultCorvaneProModel()).toEqual(first);
		expect(getCorvaneProModels).toHaveBeenCalledTimes(1);
	});

	it('forgets a failed default lookup', async () => {
		const getCorvaneProModels = vi
			.fn()
			.mockRejectedValueOnce(new Error('offline'))
			.mockResolvedValue([{ id: 'x', name: 'X' }]);
		const meta = createModelMetadata({ getModelMetadataAll: vi.fn(), getCorvaneProModels });
		expect(await meta.defaultCorvaneProModel()).toBeNull();
		expect(await meta.defaultCorvaneProModel()).toEqual({ id: 'x', name: 'X' });
		expect(getCorvaneProModels).toHaveBeenCalledTimes(2);
	});
});
