import { modalStore, type ModalEntry, type ModalStore } from '$lib/kit/overlays';
import { followConnection, type ClientSession, type MessageSocket } from '$lib/platform/connection';
import type { ConnectionStatusSource } from '$lib/platform/connection';

export interface StartDeps {
	session: ClientSession;
	modal?: Pick<ModalStore, 'trigger' | 'closeComponent'>;
}

/** The connection-lost dialog: shown after a lasting loss, again whenever it closes without "true", gone on "ready". */
export function register(ws: MessageSocket & ConnectionStatusSource, deps: StartDeps): () => void {
	const modal = deps.modal ?? modalStore;
	const connectionLost: ModalEntry = {
		type: 'component',
		component: 'modalConnectionLost',
		response: (answer: unknown) => {
			if (answer !== true) modal.trigger(connectionLost);
		}
	};
	return followConnection(ws, {
		session: deps.session,
		onLost() {
			modal.closeComponent('modalConnectionLost');
			modal.trigger(connectionLost);
		},
		onReady: () => modal.closeComponent('modalConnectionLost')
	});
}
