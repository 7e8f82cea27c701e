import { writable, type Readable } from 'svelte/store';

export const TOAST_TIMEOUT = 5000;

export interface ToastAction {
	label: string;
	response: () => void;
}

export interface ToastSettings {
	message: string;
	/** "success", "warning" or "error"; anything else shows in the neutral tone. */
	type?: string;
	timeout?: number;
	autohide?: boolean;
	action?: ToastAction;
	/** The message is HTML of the catalogue; it is shown sanitised. */
	html?: boolean;
	[field: string]: unknown;
}

export interface ToastEntry extends ToastSettings {
	id: string;
}

export interface ToastStore extends Readable<ToastEntry[]> {
	trigger(toast: ToastSettings): string;
	close(id: string): void;
	clear(): void;
}

function createToastStore(): ToastStore {
	const list = writable<ToastEntry[]>([]);
	let counter = 0;
	const close = (id: string) => list.update((toasts) => toasts.filter((t) => t.id !== id));
	return {
		subscribe: list.subscribe,
		trigger(toast) {
			counter += 1;
			const id = `toast-${counter}`;
			list.update((toasts) => [...toasts, { ...toast, id }]);
			if (toast.autohide !== false) setTimeout(() => close(id), toast.timeout ?? TOAST_TIMEOUT);
			return id;
		},
		close,
		clear: () => list.set([])
	};
}

export const toastStore = createToastStore();
