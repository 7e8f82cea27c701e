import type { Component } from 'svelte';
import { AudioLibraryDrawer, EmbeddingInspector } from '$lib/features/audio-library';
import { CommandEditorDrawer } from '$lib/features/commands';
import { LocalAiPlayground } from '$lib/features/playground';

/** The drawers the pages open by id. */
export type DrawerId = 'audio-library' | 'edit-command' | 'local-ai-playground' | 'embedding-inspector';

/** Drawer components by drawer id; each drawer's feature adds its own. */
export const drawerRegistry: Partial<Record<DrawerId, Component>> = {
	'audio-library': AudioLibraryDrawer as Component,
	'embedding-inspector': EmbeddingInspector as Component,
	'edit-command': CommandEditorDrawer as Component,
	'local-ai-playground': LocalAiPlayground
};
