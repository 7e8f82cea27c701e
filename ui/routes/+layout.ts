import { redirect } from '@sveltejs/kit';
import { MainService } from '$lib/core';
import { apiBaseUrl } from '$lib/utils/publicConfig';
import { rootLoad } from '$lib/start/rootLoad';
import { setCoreBase } from '$lib/start/core';
import type { LayoutLoad } from './$types';

export const ssr = false;
export const prerender = true;
export const trailingSlash = 'ignore';

export const load: LayoutLoad = ({ route, fetch, url }) =>
	rootLoad({
		routeId: route.id,
		pageHostname: url.hostname,
		setBase: setCoreBase,
		ping: () => MainService.ping(),
		fetch,
		apiBase: apiBaseUrl(),
		redirectToStart: () => redirect(302, '/')
	});
