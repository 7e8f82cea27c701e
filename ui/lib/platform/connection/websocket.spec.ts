import { writable } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeSocket, quietLogger } from './fakes';
import { WebSocketService, type WebSocketServiceOptions } from './websocket';

function setup(options: WebSocketServiceOptions = {}) {
	const host = writable('127.0.0.1');
	const port = writable(49111);
	const state = writable('ready');
	const win = new EventTarget() as EventTarget & { location: { protocol: string } };
	win.location = { protocol: 'http:' };
	const doc = Object.assign(new EventTarget(), { visibilityState: 'visible' });
	const logger = { log: vi.fn(), error: vi.fn() };
	const service = new WebSocketService({
		createSocket: (url) => new FakeSocket(url),
		random: () => 0,
		window: win,
		document: doc,
		host,
		port,
		coreState: state,
		logger,
		...options
	});
	const statuses: boolean[] = [];
	service.subscribeToConnectionStatus((connected) => statuses.push(connected));
	return { service, host, port, state, win, doc, logger, statuses };
}

beforeEach(() => {
	FakeSocket.all = [];
	vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

/** Lets the socket fail to open again and again, recording each wait until the next socket appears. */
function waitsBetweenFailures(service: WebSocketService, count: number): number[] {
	const waits: number[] = [];
	service.connect();
	for (let i = 0; i < count; i++) {
		const before = FakeSocket.all.length;
		FakeSocket.latest().closed();
		let waited = 0;
		while (FakeSocket.all.length === before) {
			vi.advanceTimersByTime(1);
			waited += 1;
		}
		waits.push(waited);
	}
	return waits;
}

describe('WebSocketService address', () => {
	it('builds the URL from the stores on every connect, with wss under https', () => {
		const { service, host, port, win } = setup();
		service.connect();
		expect(FakeSocket.latest().url).toBe('ws://127.0.0.1:49111/ws');
		FakeSocket.latest().closed();
		service.disconnect();
		host.set('192.168.1.20');
		port.set(50000);
		win.location.protocol = 'https:';
		service.connect();
		expect(FakeSocket.latest().url).toBe('wss://192.168.1.20:50000/ws');
	});

	it('opens only one socket while one is connecting, open or closing', () => {
		const { service } = setup();
		service.connect();
		service.connect();
		FakeSocket.latest().open();
		service.connect();
		service.disconnect();
		service.connect();
		expect(FakeSocket.all).toHaveLength(1);
	});
});

describe('WebSocketService reconnect back-off', () => {
	it('waits 500, 1000, 2000, 4000, 8000 and then 15000 ms; an open resets the sequence', () => {
		const { service } = setup();
		expect(waitsBetweenFailures(service, 8)).toEqual([500, 1000, 2000, 4000, 8000, 15000, 15000, 15000]);
		FakeSocket.latest().open();
		expect(service.reconnectAttempt).toBe(0);
		FakeSocket.latest().closed();
		vi.advanceTimersByTime(499);
		const count = FakeSocket.all.length;
		vi.advanceTimersByTime(1);
		expect(FakeSocket.all.length).toBe(count + 1);
	});

	it.each([
		[0, 0],
		[0.5, 175],
		[0.99999, 349]
	])('adds a whole-millisecond jitter below 350 ms (random %f gives %i)', (random, jitter) => {
		const { service } = setup({ random: () => random });
		expect(waitsBetweenFailures(service, 6)).toEqual([500, 1000, 2000, 4000, 8000, 15000].map((wait) => wait + jitter));
	});

	it('schedules one reconnect for an error followed by its close', () => {
		const { service } = setup();
		service.connect();
		FakeSocket.latest().fail();
		FakeSocket.latest().closed();
		expect(service.reconnectAttempt).toBe(1);
		vi.advanceTimersByTime(500);
		expect(FakeSocket.all).toHaveLength(2);
	});

	it('reports a loss once and stays down while the core shuts down; an error still reconnects', () => {
		const { service, state, statuses } = setup();
		service.connect();
		FakeSocket.latest().open();
		state.set('shutting_down');
		FakeSocket.latest().closed();
		vi.advanceTimersByTime(60000);
		expect(FakeSocket.all).toHaveLength(1);
		expect(statuses).toEqual([true, false]);

		service.connect();
		FakeSocket.latest().closed();
		expect(statuses).toEqual([true, false]);
		FakeSocket.latest().fail();
		vi.advanceTimersByTime(1000);
		expect(FakeSocket.all).toHaveLength(3);
	});
});

describe('WebSocketService manual close and window events', () => {
	it('after disconnect reports the loss, never reconnects, ignores focus; a send reopens', () => {
		const { service, win, statuses } = setup();
		service.connect();
		FakeSocket.latest().open();
		service.disconnect();
		FakeSocket.latest().closed();
		win.dispatchEvent(new Event('focus'));
		win.dispatchEvent(new Event('online'));
		vi.advanceTimersByTime(60000);
		expect(FakeSocket.all).toHaveLength(1);
		expect(statuses).toEqual([true, false]);

		service.sendCommand({ command: 'client_ready' });
		expect(FakeSocket.all).toHaveLength(2);
		FakeSocket.latest().open();
		expect(FakeSocket.latest().commands()).toEqual(['client_ready']);
	});

	it('connects at once on focus during a pending delay; the timer then does nothing', () => {
		const { service, win } = setup();
		service.connect();
		FakeSocket.latest().closed();
		win.dispatchEvent(new Event('focus'));
		expect(FakeSocket.all).toHaveLength(2);
		vi.advanceTimersByTime(500);
		expect(FakeSocket.all).toHaveLength(2);
	});

	it('reconnects when the document becomes visible, not when it is hidden', () => {
		const { service, doc } = setup();
		service.connect();
		FakeSocket.latest().closed();
		service.clearReconnectTimer();
		doc.visibilityState = 'hidden';
		doc.dispatchEvent(new Event('visibilitychange'));
		expect(FakeSocket.all).toHaveLength(1);
		doc.visibilityState = 'visible';
		doc.dispatchEvent(new Event('visibilitychange'));
		expect(FakeSocket.all).toHaveLength(2);
	});
});

describe('WebSocketService queue', () => {
	it('sends what was queued while closed in order on open, before anything later', () => {
		const { service } = setup();
		service.sendCommand({ command: 'client_ready' });
		service.sendCommand({ command: 'client_logged_in', account_name: 'Ann' });
		service.sendCommand({ command: 'record_mouse_actions' });
		expect(FakeSocket.all).toHaveLength(1);
		const socket = FakeSocket.latest();
		service.subscribeToConnectionStatus(() => service.sendCommand({ command: 'client_logged_out' }));
		socket.open();
		expect(socket.commands()).toEqual([
			'client_ready',
			'client_logged_in',
			'record_mouse_actions',
			'client_logged_out'
		]);
		expect(service.messageQueue).toEqual([]);
	});

	it('keeps only the newest texts when the queue is full', () => {
		const { service } = setup({ maxQueueLength: 3 });
		for (let i = 1; i <= 5; i++) service.sendMessage(`{"command":"n${i}"}`);
		FakeSocket.latest().open();
		expect(FakeSocket.latest().commands()).toEqual(['n3', 'n4', 'n5']);
	});

	it('drops the queue when the host or port changes, so nothing meant for one core reaches another', () => {
		const { service, host, port } = setup();
		service.sendCommand({ command: 'save_secret', secret_name: 'openai', secret_value: 'sk-1' });
		host.set('10.0.0.5');
		expect(service.messageQueue).toEqual([]);
		service.sendCommand({ command: 'client_ready' });
		port.set(50000);
		expect(service.messageQueue).toEqual([]);
		service.sendCommand({ command: 'client_ready' });
		host.set('10.0.0.5');
		expect(service.messageQueue).toHaveLength(1);
	});
});

describe('WebSocketService handlers', () => {
	it('calls each handler once per message in order; one that throws does not stop the next', () => {
		const { service, logger } = setup();
		const seen: string[] = [];
		const first = vi.fn(() => {
			seen.push('first');
			throw new Error('boom');
		});
		const second = vi.fn((message: { text: string }) => seen.push(`second ${message.text}`));
		service.addCommandHandler('toast', first);
		service.addCommandHandler('toast', second);
		service.addCommandHandler('toast', second);
		service.connect();
		const socket = FakeSocket.latest();
		socket.open();
		socket.receive({ command: 'toast', toast_type: 'info', text: 'hi' });
		expect(seen).toEqual(['first', 'second hi']);
		expect(logger.error).toHaveBeenCalledWith('Failed to parse message', expect.any(Error));

		service.removeCommandHandler('toast', second);
		service.removeCommandHandler('toast', first);
		expect(service.commandHandlers.has('toast')).toBe(false);
		socket.receive({ command: 'toast', toast_type: 'info', text: 'again' });
		expect(seen).toHaveLength(2);
	});

	it('drops frames that are not JSON or have no handler and keeps the socket open', () => {
		const { service, logger } = setup();
		service.connect();
		const socket = FakeSocket.latest();
		socket.open();
		socket.receive('not json');
		socket.receive({ command: 'nobody_listens' });
		expect(logger.error).toHaveBeenCalledTimes(1);
		expect(socket.readyState).toBe(1);
	});

	it('refuses a handler without a command name', () => {
		const { service } = setup();
		expect(() => service.addCommandHandler('', () => {})).toThrow('Command name is required to add a command handler');
	});

	it('keeps telling the other subscribers when one of them throws', () => {
		const { service, statuses } = setup({ logger: quietLogger });
		service.subscribeToConnectionStatus(() => {
			throw new Error('bad subscriber');
		});
		const late: boolean[] = [];
		service.subscribeToConnectionStatus((c) => late.push(c));
		service.connect();
		FakeSocket.latest().open();
		expect([statuses, late]).toEqual([[true], [true]]);
	});
});

it('getInstance gives one shared service', () => {
	expect(WebSocketService.getInstance()).toBe(WebSocketService.getInstance());
});
