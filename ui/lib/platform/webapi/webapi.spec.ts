import { describe, expect, it } from 'vitest';
import { WebApi, type FetchLike } from './WebApi';
import { WebApiError } from './errors';

interface Seen {
	url: string;
	method: string;
	headers: Record<string, string>;
	body: unknown;
}

function recorder(answer: () => Response = () => new Response('{}', { status: 200 })) {
	const seen: Seen[] = [];
	const fetchFn: FetchLike = async (url, init = {}) => {
		seen.push({ url, method: init.method ?? 'GET', headers: init.headers as Record<string, string>, body: init.body });
		return answer();
	};
	return { seen, api: new WebApi('https://api.test/', fetchFn) };
}

describe('WebApi requests', () => {
	const image = new Blob(['png'], { type: 'image/png' });
	it.each([
		['me', (a: WebApi) => a.me('T'), 'GET', '/api/me', undefined],
		[
			'setDisplayName',
			(a: WebApi) => a.setDisplayName('T', 'Ana'),
			'PATCH',
			'/api/me/profile',
			{ display_name: 'Ana' }
		],
		[
			'createDeviceToken with a hash',
			(a: WebApi) => a.createDeviceToken('T', 'Corvane on Linux', 'h'),
			'POST',
			'/api/me/device-token',
			{ name: 'Corvane on Linux', machine_hash: 'h' }
		],
		[
			'createDeviceToken without one',
			(a: WebApi) => a.createDeviceToken('T', 'n'),
			'POST',
			'/api/me/device-token',
			{ name: 'n' }
		],
		[
			'revokeDeviceToken',
			(a: WebApi) => a.revokeDeviceToken('T', 'a/b c'),
			'DELETE',
			'/api/me/device-token/a%2Fb%20c',
			undefined
		],
		['acceptTerms', (a: WebApi) => a.acceptTerms('T', 'v3'), 'POST', '/api/me/terms', { version: 'v3' }],
		['deleteAccount', (a: WebApi) => a.deleteAccount('T', 'a@b.test'), 'DELETE', '/api/me', { confirm: 'a@b.test' }],
		[
			'news',
			(a: WebApi) => a.news('T', { version: '1.2', stage: 'beta', locale: 'de' }),
			'GET',
			'/api/v1/news?version=1.2&stage=beta&locale=de',
			undefined
		],
		[
			'featureRequests',
			(a: WebApi) => a.featureRequests('T', 'top votes'),
			'GET',
			'/api/v1/feature-requests?sort=top+votes',
			undefined
		],
		[
			'vote',
			(a: WebApi) => a.voteFeatureRequest('T', 'f1', true),
			'POST',
			'/api/v1/feature-requests/f1/vote',
			undefined
		],
		[
			'unvote',
			(a: WebApi) => a.voteFeatureRequest('T', 'f1', false),
			'DELETE',
			'/api/v1/feature-requests/f1/vote',
			undefined
		],
		[
			'comment',
			(a: WebApi) => a.commentFeatureRequest('T', 'f1', { body: 'x', parent_id: null }),
			'POST',
			'/api/v1/feature-requests/f1/comments',
			{ body: 'x', parent_id: null }
		],
		[
			'deleteFeatureComment',
			(a: WebApi) => a.deleteFeatureComment('T', 'f1', 'c/2'),
			'DELETE',
			'/api/v1/feature-requests/f1/comments/c%2F2',
			undefined
		]
	])('%s', async (_name, call, method, path, body) => {
		const { seen, api } = recorder();
		await call(api);
		expect(seen[0].url).toBe(`https://api.test${path}`);
		expect(seen[0].method).toBe(method);
		expect(seen[0].headers.authorization).toBe('Bearer T');
		expect(seen[0].headers['content-type']).toBe(body === undefined ? undefined : 'application/json');
		expect(seen[0].body === undefined ? undefined : JSON.parse(seen[0].body as string)).toEqual(body);
	});

	it.each([
		[
			'legal with a version',
			(a: WebApi) => a.legal('terms', 'fr', '2026-01-01'),
			'/api/v1/legal/terms?locale=fr&v=2026-01-01'
		],
		['legal without one', (a: WebApi) => a.legal('privacy', 'en'), '/api/v1/legal/privacy?locale=en'],
		[
			'changelog',
			(a: WebApi) => a.changelog({ stage: 'stable', locale: 'es', limit: 5 }),
			'/api/v1/changelog?stage=stable&locale=es&limit=5'
		]
	])('%s carries no token', async (_name, call, path) => {
		const { seen, api } = recorder();
		await call(api);
		expect(seen[0].url).toBe(`https://api.test${path}`);
		expect(seen[0].headers.authorization).toBeUndefined();
	});

	it.each([
		['avatar', (a: WebApi) => a.setAvatar('T', image), '/api/me/avatar', 'avatar'],
		['feature image', (a: WebApi) => a.uploadFeatureImage('T', image), '/api/v1/feature-requests/images', 'image']
	])('uploads the %s as the part "file" under its own name', async (_name, call, path, filename) => {
		const { seen, api } = recorder();
		await call(api);
		expect(seen[0].url).toBe(`https://api.test${path}`);
		const part = (seen[0].body as FormData).get('file') as File;
		expect([part.name, part.type]).toEqual([filename, 'image/png']);
		expect(seen[0].headers['content-type']).toBeUndefined();
	});
});

describe('WebApi answers', () => {
	it.each([
		[
			'a JSON error',
			() => new Response('{"error":"terms_outdated","message":"Old terms"}', { status: 400 }),
			400,
			'terms_outdated',
			'Old terms'
		],
		['a body that is not JSON', () => new Response('<html>busy</html>', { status: 429 }), 429, 'unknown', 'HTTP 429'],
		['a JSON body without the fields', () => new Response('[1]', { status: 500 }), 500, 'unknown', 'HTTP 500'],
		['an empty body', () => new Response(null, { status: 404 }), 404, 'unknown', 'HTTP 404']
	])('raises WebApiError for %s', async (_name, answer, status, code, message) => {
		const { api } = recorder(answer);
		const error = await api.me('T').catch((e) => e);
		expect(error).toBeInstanceOf(WebApiError);
		expect([error.status, error.code, error.message]).toEqual([status, code, message]);
	});

	it('answers null for 204 and the body for other successes', async () => {
		expect(await recorder(() => new Response(null, { status: 204 })).api.clearAvatar('T')).toBeNull();
		expect(await recorder(() => new Response('{"a":1}', { status: 201 })).api.me('T')).toEqual({ a: 1 });
	});

	it('lets network failures pass through', async () => {
		const api = new WebApi('http://127.0.0.1:9');
		const error = await api.legal('terms', 'en').catch((e) => e);
		expect(error).not.toBeInstanceOf(WebApiError);
		expect(error).toBeInstanceOf(TypeError);
	});
});
