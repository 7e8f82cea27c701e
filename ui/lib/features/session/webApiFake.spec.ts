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
});
