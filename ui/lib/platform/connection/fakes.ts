// Test doubles shared by the connection specs.
import { writable } from 'svelte/store';
import { WebSocketService, type SocketLike } from './websocket';

export class FakeSocket implements SocketLike {
	static all: FakeSocket[] = [];
	readyState = 0;
	sent: string[] = [];
	onopen: SocketLike['onopen'] = null;
	onclose: SocketLike['onclose'] = null;
	onerror: SocketLike['onerror'] = null;
	onmessage: SocketLike['onmessage'] = null;

	constructor(readonly url: string) {
		FakeSocket.all.push(this);
	}

	static latest(): FakeSocket {
		return FakeSocket.all[FakeSocket.all.length - 1];
	}

	send(data: string): void {
		if (this.readyState !== 1) throw new Error('send on a socket that is not open');
		this.sent.push(data);
	}

	close(): void {
		if (this.readyState < 2) this.readyState = 2;
	}

	open(): void {
		this.readyState = 1;
		this.onopen?.({});
	}

	/** The close event, after close() or when the peer goes away. */
	closed(): void {
		this.readyState = 3;
		this.onclose?.({});
	}

	fail(): void {
		this.onerror?.({ type: 'error' });
	}

	receive(data: unknown): void {
		this.onmessage?.({ data: typeof data === 'string' ? data : JSON.stringify(data) });
	}

	commands(): string[] {
		return this.sent.map((text) => JSON.parse(text).command);
	}
}

export const quietLogger = { log: () => {}, error: () => {} };

/** A WebSocketService on fake sockets with no delays; `open()` connects it and opens its socket. */
export function fakeConnection() {
	const service = new WebSocketService({
		createSocket: (url) => new FakeSocket(url),
		random: () => 0,
		window: new EventTarget(),
		document: new EventTarget(),
		host: writable('127.0.0.1'),
		port: writable(49111),
		coreState: writable('ready'),
		logger: quietLogger
	});
	return {
		service,
		open(): FakeSocket {
			service.connect();
			const socket = FakeSocket.latest();
			socket.open();
			return socket;
		}
	};
}
