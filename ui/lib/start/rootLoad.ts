import { probeCore, type CoreReadiness } from '$lib/connection';
import { setEmbeddedMedia, type EmbeddedMediaItem } from '$lib/stores';
import { writable } from 'svelte/store';

export interface ClientFeatures {
	showVideos: boolean;
	showTourGuide: boolean;
}

export const clientFeatures = writable<ClientFeatures>({ showVideos: false, showTourGuide: false });

export function setClientFeatures(features: { show_videos?: unknown; show_tour_guide?: unknown } | null | undefined): void {
	clientFeatures.set({ showVideos: features?.show_videos === true, showTourGuide: features?.show_tour_guide === true });
}

export interface RootLoadResult {
	isConnectedToCore: boolean;
	appMetadata: Record<string, unknown> | null;
}

type Fetch = (input: string, init?: RequestInit) => Promise<Response>;

/** The web API's features and media list; any failure leaves the frame as it was. */
export async function loadMedia(fetcher: Fetch, apiBase: string): Promise<Record<string, unknown> | null> {
	// A build without a web API address has nobody to ask.
	if (!apiBase) return null;
	let body: { features?: unknown; media?: unknown; metadata?: unknown };
	try {
		const response = await fetcher(apiBase + '/api/v1/media', { headers: { 'Content-Type': 'application/json' } });
		if (!response.ok) return null;
		body = await response.json();
	} catch (error) {
		console.error('Failed to load the media list:', error);
		return null;
	}
	const features = body?.features as { show_videos?: unknown; show_tour_guide?: unknown } | undefined;
	setClientFeatures(features);
	if (features?.show_videos === true) setEmbeddedMedia(Array.isArray(body.media) ? (body.media as EmbeddedMediaItem[]) : []);
	return body?.metadata && typeof body.metadata === 'object' ? (body.metadata as Record<string, unknown>) : null;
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
