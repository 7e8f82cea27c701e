import type { Component } from 'svelte';
import { MODAL_NAMES, type ModalName } from '$lib/stores';
import ModalPlaceholder from './ModalPlaceholder.svelte';

/** Named modals the pages queue; each name gets its own component as its part lands. */
export const modalRegistry: Record<ModalName, Component> = Object.fromEntries(
	MODAL_NAMES.map((name) => [name, ModalPlaceholder as Component])
) as Record<ModalName, Component>;
