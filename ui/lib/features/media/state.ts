import { writable } from 'svelte/store';
import { modalStore } from '$lib/kit/overlays';

/** A tutorial video or image of the web API's media list. */
export interface EmbeddedMediaItem {
	id: string;
	name?: string;
	url: string;
	type: 'video' | 'image';
	platform?: 'vimeo' | 'youtube';
}

export const embeddedMediaStore = writable<Record<string, EmbeddedMediaItem>>({});

/** Replaces the media list; a later item with the same id wins. */
export function setEmbeddedMedia(items: EmbeddedMediaItem[]): void {
	const byId: Record<string, EmbeddedMediaItem> = {};
	for (const item of items) byId[item.id] = item;
	embeddedMediaStore.set(byId);
}

/** A section card's tutorial button for a media id: it queues the player, or is absent while the list lacks the id. */
export function tutorialPlayer(
	media: Record<string, EmbeddedMediaItem>,
	mediaId: string | undefined
): (() => void) | undefined {
	const item = mediaId ? media[mediaId] : undefined;
	if (!item) return undefined;
	return () => modalStore.trigger({ type: 'component', component: 'modalMediaPlayer', meta: { mediaId: item.id } });
}

export interface ClientFeatures {
	showVideos: boolean;
	showTourGuide: boolean;
}

export const clientFeatures = writable<ClientFeatures>({ showVideos: false, showTourGuide: false });

export function setClientFeatures(
	features: { show_videos?: unknown; show_tour_guide?: unknown } | null | undefined
): void {
	clientFeatures.set({ showVideos: features?.show_videos === true, showTourGuide: features?.show_tour_guide === true });
}

export type Fetch = (input: string, init?: RequestInit) => Promise<Response>;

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
	if (features?.show_videos === true)
		setEmbeddedMedia(Array.isArray(body.media) ? (body.media as EmbeddedMediaItem[]) : []);
	return body?.metadata && typeof body.metadata === 'object' ? (body.metadata as Record<string, unknown>) : null;
}
