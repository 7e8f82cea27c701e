import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$env/dynamic/public', () => ({
	env: { PUBLIC_API_BASE_URL: 'http://127.0.0.1:9/', PUBLIC_WEBSITE_URL: 'https://site.test' }
}));
const locale = vi.hoisted(() => ({ value: 'en' }));
vi.mock('$lib/kit/i18n', () => ({ getLocale: () => locale.value }));

import { clearLegalCache, clearLegalDocumentCache, legalDocumentUrl, loadLegalDocument } from './legal';

const record = { content: '# Terms', locale: 'en', revision: '3', published_at: '2026-01-02T00:00:00Z' };
let fetchMock: ReturnType<typeof vi.fn>;

beforeEach(() => {
	locale.value = 'en';
	clearLegalDocumentCache();
	fetchMock = vi.fn();
	vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => vi.unstubAllGlobals());

const ok = () => Promise.resolve(new Response(JSON.stringify(record), { status: 200 }));

describe('loadLegalDocument', () => {
	it('asks once per kind, locale and version and shares a pending request', async () => {
		fetchMock.mockImplementation(ok);
		const [a, b] = await Promise.all([loadLegalDocument('terms'), loadLegalDocument('terms')]);
		expect(a).toEqual(record);
		expect(b).toBe(a);
		await loadLegalDocument('terms', '7');
		locale.value = 'de';
		await loadLegalDocument('terms');
		expect(fetchMock.mock.calls.map((c) => c[0])).toEqual([
			'http://127.0.0.1:9/api/v1/legal/terms?locale=en',
			'http://127.0.0.1:9/api/v1/legal/terms?locale=en&v=7',
			'http://127.0.0.1:9/api/v1/legal/terms?locale=de'
		]);
		clearLegalDocumentCache();
		await loadLegalDocument('terms');
		expect(fetchMock).toHaveBeenCalledTimes(4);
		clearLegalCache();
		await loadLegalDocument('terms');
		expect(fetchMock).toHaveBeenCalledTimes(5);
	});

	it('passes a failure on and asks again next time', async () => {
		fetchMock.mockResolvedValueOnce(
			new Response(JSON.stringify({ error: 'gone', message: 'No such text' }), { status: 404 })
		);
		await expect(loadLegalDocument('privacy')).rejects.toMatchObject({
			status: 404,
			code: 'gone',
			message: 'No such text'
		});
		fetchMock.mockResolvedValueOnce(new Response('oops', { status: 500 }));
		await expect(loadLegalDocument('privacy')).rejects.toMatchObject({
			status: 500,
			code: 'unknown',
			message: 'HTTP 500'
		});
		fetchMock.mockImplementation(ok);
		await expect(loadLegalDocument('privacy')).resolves.toEqual(record);
		expect(fetchMock).toHaveBeenCalledTimes(3);
	});
});

describe('legalDocumentUrl', () => {
	it.each([
		['en', 'terms', 'https://site.test/terms'],
		['de', 'terms', 'https://site.test/de/agb'],
		['fr', 'privacy', 'https://site.test/privacy'],
		['de', 'privacy', 'https://site.test/de/datenschutz'],
		['es', 'cookies', 'https://site.test/cookies'],
		['de', 'cookies', 'https://site.test/de/cookies']
	])('%s %s → %s', (loc, kind, url) => {
		locale.value = loc;
		expect(legalDocumentUrl(kind)).toBe(url);
	});
});
