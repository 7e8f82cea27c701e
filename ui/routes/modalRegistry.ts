import type { Component } from 'svelte';
import { MODAL_NAMES, type ModalName } from '$lib/stores';
import ConnectionLostModal from '$lib/start/ConnectionLostModal.svelte';
import MediaPlayerModal from './MediaPlayerModal.svelte';
import ModalPlaceholder from './ModalPlaceholder.svelte';

const own: Partial<Record<ModalName, Component>> = {
	modalConnectionLost: ConnectionLostModal as Component,
	modalMediaPlayer: MediaPlayerModal as Component
};

/** Named modals the pages queue; each name gets its own component as its part lands. */
export const modalRegistry: Record<ModalName, Component> = Object.fromEntries(
	MODAL_NAMES.map((name) => [name, own[name] ?? (ModalPlaceholder as Component)])
) as Record<ModalName, Component>;
