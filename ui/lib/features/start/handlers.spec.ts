import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { modalStore } from '$lib/kit/overlays';
import { coreCrashed, coreMessage, coreProgress, coreState, hasConnectedOnce } from '$lib/platform/connection';
import { FakeSocket, fakeConnection } from '$lib/platform/connection/fakes';
import { register, type StartDeps } from './handlers';

// Each test's handlers are undone after it, as the app layout undoes them when it is destroyed.
const registered: (() => void)[] = [];

function setup(overrides: Partial<StartDeps> = {}) {
	const deps = { session: { hasAccountRecord: () => false, accountName: () => 'Ann' }, ...overrides };
	const { service, open } = fakeConnection();
	const unregister = register(service, deps);
	registered.push(unregister);
	const socket = open();
	return { service, socket, unregister, send: (message: object) => socket.receive(message) };
}

beforeEach(() => {
	vi.useFakeTimers();
	FakeSocket.all = [];
	modalStore.clear();
	coreState.set('starting');
	coreMessage.set(null);
	coreProgress.set(null);
	coreCrashed.set(false);
	hasConnectedOnce.set(false);
});
afterEach(() => {
	for (const unregister of registered.splice(0)) unregister();
	vi.useRealTimers();
});

describe('state messages', () => {
	it('sets the core state stores; "ready" marks the first connection and closes the connection-lost dialog', () => {
		const { send } = setup();
		modalStore.trigger({ type: 'component', component: 'modalConnectionLost' });
		modalStore.trigger({ type: 'alert', title: 'other' });
		send({ command: 'core_state_changed', state: 'loading_config', message: 'Loading', progress: 0.4 });
		expect([get(coreState), get(coreMessage), get(coreProgress), get(hasConnectedOnce)]).toEqual([
			'loading_config',
			'Loading',
			0.4,
			false
		]);
		send({ command: 'core_state_changed', state: 'teleporting' });
		expect([get(coreState), get(coreMessage), get(coreProgress)]).toEqual(['starting', null, null]);
		send({ command: 'core_state_changed', state: 'ready' });
		expect(get(hasConnectedOnce)).toBe(true);
		expect(get(modalStore)).toEqual([{ type: 'alert', title: 'other' }]);
	});
});

describe('connection status', () => {
	it('announces the client on every open, clears the crash flag, and shows the lost dialog after 1200 ms', () => {
		const { socket, service } = setup({ session: { hasAccountRecord: () => true, accountName: () => 'Ann' } });
		expect(socket.commands()).toEqual(['client_ready', 'client_logged_in']);
		coreCrashed.set(true);
		socket.closed();
		vi.advanceTimersByTime(500);
		FakeSocket.latest().open();
		expect(FakeSocket.latest().commands()).toEqual(['client_ready', 'client_logged_in']);
		expect(get(coreCrashed)).toBe(false);
		expect(get(modalStore)).toEqual([]);

		FakeSocket.latest().closed();
		vi.advanceTimersByTime(1200);
		const [entry] = get(modalStore);
		expect(entry).toMatchObject({ type: 'component', component: 'modalConnectionLost' });
		expect(service.reconnectAttempt).toBe(1);

		// Closed by hand (no answer) or answered false while the socket is still down, it comes back; "true"
		// lets it go.
		modalStore.close();
		expect(get(modalStore)).toMatchObject([{ component: 'modalConnectionLost' }]);
		modalStore.close();
		entry.response!(false);
		expect(get(modalStore)).toHaveLength(1);
		entry.response!(true);
		modalStore.close();
		expect(get(modalStore)).toEqual([]);
	});

	it('lets the lost dialog be closed once the socket is back', () => {
		const { socket } = setup();
		socket.closed();
		vi.advanceTimersByTime(1200);
		expect(get(modalStore)).toHaveLength(1);
		FakeSocket.latest().open();
		modalStore.close();
		expect(get(modalStore)).toEqual([]);
		// A later loss opens exactly one dialog again.
		FakeSocket.latest().closed();
		vi.advanceTimersByTime(1200);
		expect(get(modalStore)).toHaveLength(1);
	});

	it('after unregistering handles nothing and opens no dialog', () => {
		const { send, socket, unregister, service } = setup();
		unregister();
		expect(service.commandHandlers.size).toBe(0);
		send({ command: 'core_state_changed', state: 'loading_config' });
		socket.closed();
		vi.advanceTimersByTime(5000);
		expect([get(coreState), get(modalStore)]).toEqual(['starting', []]);
	});
});
