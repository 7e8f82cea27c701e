import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { boardApi, loadShownRequest, MergeLoopError } from './api';
import type { FeatureRequestAnswer } from './types';

const session = vi.hoisted(() => ({ current: null as { access_token: string } | null }));
vi.mock('$lib/features/session', () => ({
	getSessionService: () => ({ currentSession: async () => session.current })
}));

let fetchMock: ReturnType<typeof vi.fn>;
beforeEach(() => {
	session.current = null;
	fetchMock = vi.fn(async () => new Response('{"requests":[]}'));
	vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => vi.unstubAllGlobals());

describe('the board without a session', () => {
	it.each([
		['list', () => boardApi.list()],
		['one', () => boardApi.one('a')],
		['create', () => boardApi.create({ title: 'abc', body: '' })],
		['vote', () => boardApi.vote('a', true)],
		['comment', () => boardApi.comment('a', { body: 'x', parent_id: null })],
		['deleteComment', () => boardApi.deleteComment('a', 'c')],
		['uploadImage', () => boardApi.uploadImage(new Blob(['x']))]
	])('%s fails as refused before anything is sent', async (_, call) => {
		await expect(call()).rejects.toMatchObject({ status: 401, code: 'unauthorized', message: 'Not signed in.' });
		expect(fetchMock).not.toHaveBeenCalled();
	});

	it('sends the token once signed in, sorting by "top"', async () => {
		session.current = { access_token: 'tok' };
		await boardApi.list();
		const [url, init] = fetchMock.mock.calls[0];
		expect([url, init.headers.authorization]).toEqual([
			'http://127.0.0.1:54322/api/v1/feature-requests?sort=top',
			'Bearer tok'
		]);
	});
});

describe('loadShownRequest', () => {
	const chain = (links: Record<string, string | null>) => {
		const asked: string[] = [];
		const load = async (id: string): Promise<FeatureRequestAnswer> => {
			asked.push(id);
			const next = links[id];
			return next
				? { merged_into: next }
				: { request: { id, title: id } as FeatureRequestAnswer['request'], comments: [] };
		};
		return { asked, load };
	};

	it('follows merges to the request that took over', async () => {
		const { asked, load } = chain({ a: 'b', b: 'c', c: null });
		expect((await loadShownRequest('a', load)).request?.id).toBe('c');
		expect(asked).toEqual(['a', 'b', 'c']);
	});

	it.each([
		['a loop back', { a: 'b', b: 'a' }, ['a', 'b']],
		['a request merged into itself', { a: 'a' }, ['a']],
		['more than five hops', { a: 'b', b: 'c', c: 'd', d: 'e', e: 'f', f: 'g', g: null }, ['a', 'b', 'c', 'd', 'e', 'f']]
	])('stops at %s', async (_, links, asked) => {
		const run = chain(links);
		await expect(loadShownRequest('a', run.load)).rejects.toBeInstanceOf(MergeLoopError);
		expect(run.asked).toEqual(asked);
	});

	it('takes five hops', async () => {
		const { load } = chain({ a: 'b', b: 'c', c: 'd', d: 'e', e: 'f', f: null });
		expect((await loadShownRequest('a', load)).request?.id).toBe('f');
	});
});
