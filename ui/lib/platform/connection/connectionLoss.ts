import { get } from 'svelte/store';
import { addHandlers, type MessageSocket } from './handlers';
import type { ClientMessage } from './messages';
import { applyReadiness, coreCrashed, hasConnectedOnce } from './readiness';
import type { ConnectionStatusCallback } from './websocket';

export const CONNECTION_LOST_DELAY_MS = 1200;

export interface ConnectionStatusSource {
	subscribeToConnectionStatus(callback: ConnectionStatusCallback): void;
	unsubscribeFromConnectionStatus(callback: ConnectionStatusCallback): void;
}

/**
 * Calls `onLost` once a loss has lasted `delayMs` without the socket coming back; further losses while the timer
 * runs do not restart it. `onRestored` runs on every open, the first one included, and cancels a pending timer.
 * Answers the function that stops watching.
 */
export function watchConnectionLoss(
	ws: ConnectionStatusSource,
	onLost: () => void,
	onRestored: () => void,
	delayMs: number = CONNECTION_LOST_DELAY_MS
): () => void {
	let timer: ReturnType<typeof setTimeout> | null = null;
	const cancel = () => {
		if (timer !== null) clearTimeout(timer);
		timer = null;
	};
	const callback: ConnectionStatusCallback = (connected) => {
		if (connected) {
			cancel();
			onRestored();
			return;
		}
		if (timer !== null) return;
		timer = setTimeout(() => {
			timer = null;
			onLost();
		}, delayMs);
	};
	ws.subscribeToConnectionStatus(callback);
	return () => {
		cancel();
		ws.unsubscribeFromConnectionStatus(callback);
	};
}

export interface ClientSession {
	/** Whether the session has applied the signed-in user's account record. */
	hasAccountRecord(): boolean;
	accountName(): string;
}

/** "client_ready", then the signed-in account when there is one; the service queues both until the socket opens. */
export function announceClient(ws: { sendCommand(message: ClientMessage): void }, session: ClientSession): void {
	ws.sendCommand({ command: 'client_ready' });
	if (session.hasAccountRecord()) ws.sendCommand({ command: 'client_logged_in', account_name: session.accountName() });
}

export interface FollowConnectionOptions {
	session: ClientSession;
	/** The connection has been gone for 1200 ms. */
	onLost(): void;
	/** The core reports "ready". */
	onReady(): void;
	/** The socket opened (again). */
	onOpen?(): void;
}

/**
 * The connection's own handling of the socket: readiness pushes go into the core state stores, every open clears
 * the crash flag and announces the client, and a loss is reported once it lasts. Answers the function that undoes
 * all of it.
 */
export function followConnection(
	ws: MessageSocket & ConnectionStatusSource,
	options: FollowConnectionOptions
): () => void {
	const stopHandlers = addHandlers(ws, {
		core_state_changed(message) {
			applyReadiness(message);
			if (message.state !== 'ready') return;
			if (!get(hasConnectedOnce)) hasConnectedOnce.set(true);
			options.onReady();
		}
	});
	const stopWatching = watchConnectionLoss(ws, options.onLost, () => {
		options.onOpen?.();
		coreCrashed.set(false);
		announceClient(ws, options.session);
	});
	return () => {
		stopWatching();
		stopHandlers();
	};
}
