import { redirect } from '@sveltejs/kit';
import { MainService } from '$lib/platform/core';
import { publicSettings } from '$lib/platform/publicSettings';
import { rootLoad } from '$lib/app/rootLoad';
import { setCoreBase } from '$lib/features/start';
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
		apiBase: publicSettings().apiBaseUrl,
		redirectToStart: () => redirect(302, '/')
	});
