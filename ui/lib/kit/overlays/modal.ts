import { writable, type Writable } from 'svelte/store';

export interface InlineModalComponent {
	// A Svelte component; typed loosely so that any component's props fit.
	// eslint-disable-next-line @typescript-eslint/no-explicit-any
	ref: any;
	props?: Record<string, unknown>;
}

export interface ModalEntry {
	type: 'confirm' | 'alert' | 'prompt' | 'component';
	title?: string;
	body?: string;
	value?: string;
	valueAttr?: { type?: string; required?: boolean; minlength?: number; maxlength?: number; pattern?: string };
	buttonTextCancel?: string;
	buttonTextConfirm?: string;
	buttonTextSubmit?: string;
	modalClasses?: string;
	component?: string | InlineModalComponent;
	meta?: unknown;
	// eslint-disable-next-line @typescript-eslint/no-explicit-any
	response?: (result: any) => void;
}

export interface ModalStore extends Writable<ModalEntry[]> {
	trigger(entry: ModalEntry): void;
	close(): void;
	closeComponent(name: string): void;
	clear(): void;
}

function createModalStore(): ModalStore {
	const queue = writable<ModalEntry[]>([]);
	return {
		...queue,
		trigger: (entry) => queue.update((list) => [...list, entry]),
		close: () => queue.update((list) => list.slice(1)),
		closeComponent: (name) => queue.update((list) => list.filter((e) => e.component !== name)),
		clear: () => queue.set([])
	};
}

/** The one dialog queue: only its first entry is shown, the others wait in the order they were queued. */
export const modalStore = createModalStore();
