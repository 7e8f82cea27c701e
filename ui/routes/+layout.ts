import { redirect } from '@sveltejs/kit';
import { MainService } from '$lib/platform/core';
import { publicSettings } from '$lib/platform/publicSettings';
import { rootLoad } from '$lib/app/rootLoad';
import { setCoreBase } from '$lib/features/start';
import type { LayoutLoad } from './$types';

export const ssr = false;
export const prerender = true;
export const trailingSlash = 'ignore';

// Once per full page load: reading the route and the address untracked keeps a navigation from running it
// (and with it the app layout's load, which awaits it) again; an invalidation of every load still does.
export const load: LayoutLoad = ({ route, fetch, url, untrack }) =>
	rootLoad({
		routeId: untrack(() => route.id),
		pageHostname: untrack(() => url.hostname),
		setBase: setCoreBase,
		ping: () => MainService.ping(),
		fetch,
		apiBase: publicSettings().apiBaseUrl,
		redirectToStart: () => redirect(302, '/')
	});
