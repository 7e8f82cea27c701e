import { describe, expect, it, vi } from 'vitest';
import { createCompatibleVoices } from './compatibleVoices';

const T = { apiKey: 'k', baseUrl: 'http://x/v1', voicesEndpoint: '/voices' };

describe('OpenAI-compatible voices', () => {
	it('asks nothing without key or address, and again only for a new triple or after an empty answer', async () => {
		const fetch = vi
			.fn()
			.mockResolvedValueOnce([])
			.mockResolvedValue([{ id: 'a', name: 'Alloy' }, { id: 'b' }, { name: 'no id' }]);
		const load = createCompatibleVoices(fetch);
		expect(await load({ ...T, apiKey: ' ' })).toEqual({ options: [], error: '' });
		expect(await load({ ...T, baseUrl: '' })).toEqual({ options: [], error: '' });
		expect(fetch).not.toHaveBeenCalled();
		expect((await load(T)).options).toEqual([]);
		const list = await load(T);
		expect(list.options).toEqual([
			{ label: 'Alloy', value: 'a' },
			{ label: 'b', value: 'b' }
		]);
		expect(await load(T)).toBe(list);
		expect(fetch).toHaveBeenCalledTimes(2);
		await load({ ...T, voicesEndpoint: '/v2' });
		expect(fetch).toHaveBeenCalledTimes(3);
	});

	it('empties the list, shows the reason and forgets the triple on a failure', async () => {
		const fetch = vi.fn().mockRejectedValueOnce(new Error('Bad gateway')).mockRejectedValueOnce('x');
		fetch.mockResolvedValue([{ id: 'a' }]);
		const load = createCompatibleVoices(fetch);
		expect(await load(T)).toEqual({ options: [], error: 'Bad gateway' });
		expect(await load(T)).toEqual({ options: [], error: 'Failed to load voices.' });
		expect((await load(T)).options).toHaveLength(1);
	});
});
