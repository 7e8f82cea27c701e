import { modalStore, type ModalEntry, type ModalStore } from '$lib/kit/overlays';
import { followConnection, type ClientSession, type MessageSocket } from '$lib/platform/connection';
import type { ConnectionStatusSource } from '$lib/platform/connection';

export interface StartDeps {
	session: ClientSession;
	modal?: Pick<ModalStore, 'trigger' | 'closeComponent' | 'subscribe'>;
}

/**
 * The connection-lost dialog: shown after a lasting loss, gone on "ready". It cannot be closed for good: leaving
 * the queue without its "true" (closed by hand, which answers nothing) while the socket is still down, it is
 * queued again; its "true" (the core is ready) or the socket coming back let it go.
 */
export function register(ws: MessageSocket & ConnectionStatusSource, deps: StartDeps): () => void {
	const modal = deps.modal ?? modalStore;
	let lost = false;
	// A fresh entry each time, so the dialog host shows it afresh.
	const connectionLost = (): ModalEntry => ({
		type: 'component',
		component: 'modalConnectionLost',
		response: (answer: unknown) => {
			if (answer === true) lost = false;
		}
	});
	let queued = false;
	const stopWatchingQueue = modal.subscribe((entries) => {
		const now = entries.some((entry) => entry.component === 'modalConnectionLost');
		const closedWhileLost = queued && !now && lost;
		queued = now;
		if (closedWhileLost) modal.trigger(connectionLost());
	});
	const stopFollowing = followConnection(ws, {
		session: deps.session,
		onLost() {
			lost = false;
			modal.closeComponent('modalConnectionLost');
			lost = true;
			modal.trigger(connectionLost());
		},
		onReady: () => modal.closeComponent('modalConnectionLost'),
		onOpen: () => (lost = false)
	});
	return () => {
		stopFollowing();
		stopWatchingQueue();
	};
}
