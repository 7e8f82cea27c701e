import { writable, type Readable } from 'svelte/store';

export interface DrawerState {
	open: boolean;
	id?: string;
	meta?: unknown;
}

export interface DrawerStore extends Readable<DrawerState> {
	set(state: DrawerState): void;
	update(fn: (state: DrawerState) => DrawerState): void;
	open(settings: Omit<DrawerState, 'open'>): void;
	close(): void;
}

function createDrawerStore(): DrawerStore {
	const state = writable<DrawerState>({ open: false });
	return {
		...state,
		// Replaces the whole state: nothing of an earlier drawer survives into the next one.
		open: (settings) => state.set({ ...settings, open: true }),
		close: () => state.update((s) => ({ ...s, open: false }))
	};
}

export const drawerStore = createDrawerStore();
