import { writable } from 'svelte/store';

/** What the command list offers the editor's header buttons, while it is shown. */
export interface CommandActions {
	addCategory?: () => void;
	addCommand?: () => void;
}

export const commandActions = writable<CommandActions | null>(null);
export const commandViewMode = writable<'list' | 'grid'>('list');
