import { get, type Readable } from 'svelte/store';
import type { ClientMessage, CoreCommand, CoreMessageOf } from './messages';
import { backendHost, backendPort, coreState } from './readiness';

const CONNECTING = 0;
const OPEN = 1;
const CLOSING = 2;

/** The part of the web view's WebSocket that the service uses, so tests can hand in a fake. */
export interface SocketLike {
	readyState: number;
	onopen: ((event: unknown) => void) | null;
	onclose: ((event: unknown) => void) | null;
	onerror: ((event: unknown) => void) | null;
	onmessage: ((event: { data: unknown }) => void) | null;
	send(data: string): void;
	close(): void;
}

interface EventSource {
	addEventListener(type: string, listener: () => void): void;
}

export interface WebSocketServiceOptions {
	createSocket?: (url: string) => SocketLike;
	random?: () => number;
	window?: EventSource & { location?: { protocol: string } };
	document?: EventSource & { visibilityState?: string };
	host?: Readable<string>;
	port?: Readable<number>;
	coreState?: Readable<string>;
	logger?: Pick<Console, 'log' | 'error'>;
	maxQueueLength?: number;
}

export type CommandHandler<C extends string> = (
	message: C extends CoreCommand ? CoreMessageOf<C> : Record<string, unknown> & { command: C }
) => void;
export type ConnectionStatusCallback = (connected: boolean) => void;

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type AnyHandler = (message: any) => void;

/** Enough for any burst the UI sends while the core is away; beyond it the oldest texts go. */
export const MAX_QUEUE_LENGTH = 1000;

let instance: WebSocketService | null = null;

export class WebSocketService {
	websocket: SocketLike | null = null;
	messageQueue: string[] = [];
	readonly baseRetryInterval = 500;
	readonly maxRetryInterval = 15000;
	readonly retryJitterMax = 350;
	reconnectAttempt = 0;
	reconnectTimer: ReturnType<typeof setTimeout> | null = null;
	manualClose = false;
	listenersBound = false;
	connectionStatusHandlers = new Set<ConnectionStatusCallback>();
	hasShownReconnectModal = false;
	commandHandlers = new Map<string, Set<AnyHandler>>();

	private readonly createSocket: (url: string) => SocketLike;
	private readonly random: () => number;
	private readonly win: WebSocketServiceOptions['window'];
	private readonly doc: WebSocketServiceOptions['document'];
	private readonly host: Readable<string>;
	private readonly port: Readable<number>;
	private readonly coreState: Readable<string>;
	private readonly logger: Pick<Console, 'log' | 'error'>;
	private readonly maxQueueLength: number;

	constructor(options: WebSocketServiceOptions = {}) {
		this.createSocket = options.createSocket ?? ((url) => new WebSocket(url) as unknown as SocketLike);
		this.random = options.random ?? Math.random;
		this.win = options.window ?? (typeof window === 'undefined' ? undefined : window);
		this.doc = options.document ?? (typeof document === 'undefined' ? undefined : document);
		this.host = options.host ?? backendHost;
		this.port = options.port ?? backendPort;
		this.coreState = options.coreState ?? coreState;
		this.logger = options.logger ?? console;
		this.maxQueueLength = options.maxQueueLength ?? MAX_QUEUE_LENGTH;
		this.dropQueueWhenTargetChanges();
	}

	static getInstance(): WebSocketService {
		instance ??= new WebSocketService();
		return instance;
	}

	connect(): void {
		this.manualClose = false;
		this.bindVisibilityListenersOnce();
		const state = this.websocket?.readyState;
		if (state === OPEN || state === CONNECTING || state === CLOSING) return;
		this.initializeWebSocket();
	}

	disconnect(): void {
		this.manualClose = true;
		this.clearReconnectTimer();
		this.websocket?.close();
	}

	sendCommand(message: ClientMessage): void {
		this.sendMessage(JSON.stringify(message));
	}

	sendMessage(text: string): void {
		if (this.websocket?.readyState === OPEN) {
			this.websocket.send(text);
			return;
		}
		this.messageQueue.push(text);
		if (this.messageQueue.length > this.maxQueueLength) {
			this.messageQueue.splice(0, this.messageQueue.length - this.maxQueueLength);
			this.logger.error('WebSocket send queue full, dropped the oldest message');
		}
		this.connect();
	}

	addCommandHandler<C extends string>(command: C, handler: CommandHandler<C>): void {
		if (!command) throw new Error('Command name is required to add a command handler');
		let handlers = this.commandHandlers.get(command);
		if (!handlers) this.commandHandlers.set(command, (handlers = new Set()));
		handlers.add(handler as AnyHandler);
	}

	removeCommandHandler<C extends string>(command: C, handler: CommandHandler<C>): void {
		const handlers = this.commandHandlers.get(command);
		if (!handlers) return;
		handlers.delete(handler as AnyHandler);
		if (handlers.size === 0) this.commandHandlers.delete(command);
	}

	subscribeToConnectionStatus(callback: ConnectionStatusCallback): void {
		this.connectionStatusHandlers.add(callback);
	}

	unsubscribeFromConnectionStatus(callback: ConnectionStatusCallback): void {
		this.connectionStatusHandlers.delete(callback);
	}

	getWsUrl(): string {
		const scheme = this.win?.location?.protocol === 'https:' ? 'wss' : 'ws';
		return `${scheme}://${get(this.host)}:${get(this.port)}/ws`;
	}

	initializeWebSocket(): void {
		const socket = this.createSocket(this.getWsUrl());
		this.websocket = socket;
		socket.onopen = () => this.handleOpen();
		socket.onclose = () => this.handleClose();
		socket.onerror = (event) => this.handleError(event);
		socket.onmessage = (event) => this.handleMessage(event);
	}

	handleOpen(): void {
		this.logger.log('WebSocket connection established');
		this.clearReconnectTimer();
		this.reconnectAttempt = 0;
		this.sendQueuedMessages();
		this.notifyConnectionStatus(true);
	}

	handleClose(): void {
		this.logger.log('WebSocket connection closed');
		if (this.manualClose) {
			this.notifyConnectionStatus(false);
			return;
		}
		// The core is going away on purpose: say so once and let it go.
		if (get(this.coreState) === 'shutting_down') {
			if (!this.hasShownReconnectModal) this.notifyConnectionStatus(false);
			return;
		}
		this.notifyConnectionStatus(false);
		this.attemptReconnection();
	}

	handleError(event: unknown): void {
		this.logger.error('WebSocket error observed:', event);
		if (!this.manualClose) this.attemptReconnection();
	}

	handleMessage(event: { data: unknown }): void {
		let message: { command?: unknown };
		try {
			message = JSON.parse(String(event.data));
		} catch (error) {
			this.logger.error('Failed to parse message', error);
			return;
		}
		const handlers = typeof message?.command === 'string' ? this.commandHandlers.get(message.command) : undefined;
		if (!handlers) return;
		// A copy, so a handler that removes itself or another does not skip anyone for this message.
		for (const handler of [...handlers]) {
			try {
				handler(message);
			} catch (error) {
				this.logger.error('Failed to parse message', error);
			}
		}
	}

	handleOnline = (): void => this.connectUnlessClosedByHand();
	handleFocus = (): void => this.connectUnlessClosedByHand();
	handleVisibilityChange = (): void => {
		if (this.doc?.visibilityState === 'visible') this.connectUnlessClosedByHand();
	};

	sendQueuedMessages(): void {
		while (this.messageQueue.length > 0 && this.websocket?.readyState === OPEN) {
			this.websocket.send(this.messageQueue.shift()!);
		}
	}

	notifyConnectionStatus(connected: boolean): void {
		this.hasShownReconnectModal = !connected;
		for (const callback of [...this.connectionStatusHandlers]) {
			try {
				callback(connected);
			} catch (error) {
				this.logger.error('Connection status callback failed', error);
			}
		}
	}

	/** The wait before the next reconnect, jitter not counted: 500 ms doubling up to 15000 ms. */
	retryDelay(attempt: number): number {
		return Math.min(this.baseRetryInterval * 2 ** Math.min(attempt, 6), this.maxRetryInterval);
	}

	attemptReconnection(): void {
		if (this.reconnectTimer !== null || this.manualClose) return;
		const jitter = Math.floor(this.random() * this.retryJitterMax);
		const delay = this.retryDelay(this.reconnectAttempt) + jitter;
		this.reconnectAttempt += 1;
		this.logger.log('Attempting to reconnect...');
		this.reconnectTimer = setTimeout(() => {
			this.reconnectTimer = null;
			this.connect();
		}, delay);
	}

	clearReconnectTimer(): void {
		if (this.reconnectTimer === null) return;
		clearTimeout(this.reconnectTimer);
		this.reconnectTimer = null;
	}

	bindVisibilityListenersOnce(): void {
		if (this.listenersBound) return;
		this.listenersBound = true;
		this.win?.addEventListener('online', this.handleOnline);
		this.win?.addEventListener('focus', this.handleFocus);
		this.doc?.addEventListener('visibilitychange', this.handleVisibilityChange);
	}

	private connectUnlessClosedByHand(): void {
		if (!this.manualClose) this.connect();
	}

	/** What was queued for one core must not reach another one the user turned to. */
	private dropQueueWhenTargetChanges(): void {
		let target: string | null = null;
		const check = () => {
			const next = `${get(this.host)}:${get(this.port)}`;
			if (target !== null && next !== target && this.messageQueue.length > 0) {
				this.logger.log(`Backend address changed to ${next}, dropped ${this.messageQueue.length} queued messages`);
				this.messageQueue = [];
			}
			target = next;
		};
		// Subscriptions last as long as the service, which lives as long as the page.
		this.host.subscribe(check);
		this.port.subscribe(check);
	}
}
