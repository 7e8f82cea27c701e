import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { modalStore } from '$lib/kit/overlays';
import { coreCrashed, coreMessage, coreProgress, coreState, hasConnectedOnce } from '$lib/platform/connection';
import { FakeSocket, fakeConnection } from '$lib/platform/connection/fakes';
import { register, type StartDeps } from './handlers';

function setup(overrides: Partial<StartDeps> = {}) {
	const deps = { session: { hasAccountRecord: () => false, accountName: () => 'Ann' }, ...overrides };
	const { service, open } = fakeConnection();
	const unregister = register(service, deps);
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
afterEach(() => vi.useRealTimers());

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

		// Closing the dialog without "true" brings it back; "true" lets it go.
		modalStore.close();
		entry.response!(false);
		expect(get(modalStore)).toHaveLength(1);
		modalStore.close();
		entry.response!(true);
		expect(get(modalStore)).toEqual([]);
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
