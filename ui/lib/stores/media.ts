import { writable } from 'svelte/store';
import type { EmbeddedMediaItem } from './types';

export const embeddedMediaStore = writable<Record<string, EmbeddedMediaItem>>({});

/** Replaces the media list; a later item with the same id wins. */
export function setEmbeddedMedia(items: EmbeddedMediaItem[]): void {
	const byId: Record<string, EmbeddedMediaItem> = {};
	for (const item of items) byId[item.id] = item;
	embeddedMediaStore.set(byId);
}
