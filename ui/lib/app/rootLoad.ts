import { probeCore, type CoreReadiness } from '$lib/platform/connection';
import { loadMedia, type Fetch } from '$lib/features/media';

export interface RootLoadResult {
	isConnectedToCore: boolean;
	appMetadata: Record<string, unknown> | null;
}

export interface RootLoadDeps {
	routeId: string | null;
	pageHostname: string;
	setBase(base: string): void;
	ping(): Promise<CoreReadiness>;
	fetch: Fetch;
	apiBase: string;
	/** Ends the load with a redirect to the start page. */
	redirectToStart(): never;
}

/** Every full load first looks for a ready core; without any core only the start page may load. */
export async function rootLoad(deps: RootLoadDeps): Promise<RootLoadResult> {
	const probe = await probeCore({ setBase: deps.setBase, ping: deps.ping, pageHostname: deps.pageHostname });
	if (!probe.reachable && deps.routeId !== '/') deps.redirectToStart();
	const appMetadata = await loadMedia(deps.fetch, deps.apiBase);
	return { isConnectedToCore: probe.isConnectedToCore, appMetadata };
}
