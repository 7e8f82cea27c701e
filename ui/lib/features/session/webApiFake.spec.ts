import { describe, expect, it } from 'vitest';
import { WebApi } from '$lib/platform/webapi';
import { followAuthorize, makeService, useFakes } from './fakes.testing';

describe('WebApi against the local fake', () => {
	const running = useFakes();

	it('refuses a call without a valid token and serves the account to a signed-in user', async () => {
		const fakes = running();
		const api = new WebApi(fakes.api.url);
		await expect(api.me('forged.token.value')).rejects.toMatchObject({ status: 401, code: 'unauthorized' });
		const h = makeService(fakes);
		await h.service.signIn('google');
		await h.service.handleCallback(await followAuthorize(h.opened[0]));
		const token = (await h.service.currentSession())!.access_token;
		expect((await api.setDisplayName(token, 'Ana')).display_name).toBe('Ana');
		expect((await api.me(token)).user).toMatchObject({ display_name: 'Ana', avatar_url: null });
		const doc = await api.legal('terms', 'de');
		expect(doc).toMatchObject({ locale: 'de', revision: 1 });
		await expect(api.legal('terms', 'de', '1999')).rejects.toMatchObject({ status: 404 });
	});

	it('takes new terms, client features, media and faults through its control routes', async () => {
		const fakes = running();
		const api = new WebApi(fakes.api.url);
		const post = (path: string, body: unknown) =>
			fetch(fakes.api.url + path, { method: 'POST', body: JSON.stringify(body) });
		expect((await post('/__fake/terms', { version: '2027-01-01', texts: { terms: 'Newer.' } })).status).toBe(200);
		expect(await api.legal('terms', 'en', '2027-01-01')).toMatchObject({ content: 'Newer.' });
		expect((await api.legal('privacy', 'en', '2027-01-01')).content).toContain('2027-01-01');
		await post('/__fake/features', { show_tour_guide: true });
		await post('/__fake/media', [{ id: 'tour-guide-x', type: 'image', url: 'https://img.test/x.png' }]);
		const media = await (await fetch(fakes.api.url + '/api/v1/media')).json();
		expect(media).toMatchObject({
			features: { show_videos: false, show_tour_guide: true },
			media: [{ id: 'tour-guide-x' }]
		});
		await post('/__fake/faults', { path: '/api/v1/media', status: 503, times: 2 });
		const statuses = [];
		for (let i = 0; i < 3; i++) statuses.push((await fetch(fakes.api.url + '/api/v1/media')).status);
		expect(statuses).toEqual([503, 503, 200]);
		await post('/__fake/features', { show_videos: true, show_tour_guide: true });
	});
});
