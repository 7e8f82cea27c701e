import { get } from 'svelte/store';
import { modalStore } from '$lib/kit/overlays';

/** Opens a component as a modal; ends with its answer, or undefined when it was closed without one. */
export function askModal<T>(
	// eslint-disable-next-line @typescript-eslint/no-explicit-any
	ref: any,
	props: Record<string, unknown> = {}
): Promise<T | undefined> {
	return new Promise((resolve) =>
		modalStore.trigger({ type: 'component', component: { ref, props }, response: (answer: T) => resolve(answer) })
	);
}

/**
 * For a modal component, called while it is created: answers its own entry (nothing for a plain close) and
 * closes it, once; a later call, or one after the entry has gone, does nothing to the modals behind it.
 */
export function modalAnswer(): (answer?: unknown) => void {
	const entry = get(modalStore)[0];
	let done = false;
	return (answer) => {
		if (done) return;
		done = true;
		entry?.response?.(answer);
		if (get(modalStore)[0] === entry) modalStore.close();
	};
}
