import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { announceClient, watchConnectionLoss } from './connectionLoss';
import type { ConnectionStatusCallback } from './websocket';

function statusSource() {
	const callbacks = new Set<ConnectionStatusCallback>();
	return {
		subscribeToConnectionStatus: (cb: ConnectionStatusCallback) => void callbacks.add(cb),
		unsubscribeFromConnectionStatus: (cb: ConnectionStatusCallback) => void callbacks.delete(cb),
		report: (connected: boolean) => callbacks.forEach((cb) => cb(connected)),
		callbacks
	};
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('watchConnectionLoss', () => {
	it('shows nothing for a loss healed within 1200 ms, and reports every open', () => {
		const ws = statusSource();
		const onLost = vi.fn();
		const onRestored = vi.fn();
		watchConnectionLoss(ws, onLost, onRestored);
		ws.report(false);
		vi.advanceTimersByTime(1199);
		ws.report(true);
		vi.advanceTimersByTime(5000);
		expect(onLost).not.toHaveBeenCalled();
		expect(onRestored).toHaveBeenCalledTimes(1);
	});

	it('gives one report 1200 ms after the first of two losses', () => {
		const ws = statusSource();
		const onLost = vi.fn();
		watchConnectionLoss(ws, onLost, () => {});
		ws.report(false);
		vi.advanceTimersByTime(700);
		ws.report(false);
		vi.advanceTimersByTime(499);
		expect(onLost).not.toHaveBeenCalled();
		vi.advanceTimersByTime(1);
		expect(onLost).toHaveBeenCalledTimes(1);
		vi.advanceTimersByTime(5000);
		expect(onLost).toHaveBeenCalledTimes(1);

		ws.report(false);
		vi.advanceTimersByTime(1200);
		expect(onLost).toHaveBeenCalledTimes(2);
	});

	it('stops: the pending timer is cancelled and no callback stays subscribed', () => {
		const ws = statusSource();
		const onLost = vi.fn();
		const stop = watchConnectionLoss(ws, onLost, () => {});
		ws.report(false);
		stop();
		vi.advanceTimersByTime(5000);
		expect(onLost).not.toHaveBeenCalled();
		expect(ws.callbacks.size).toBe(0);
	});
});

describe('announceClient', () => {
	it.each([
		[false, [{ command: 'client_ready' }]],
		[true, [{ command: 'client_ready' }, { command: 'client_logged_in', account_name: 'Ann' }]]
	])('with an account record %s sends %j', (hasRecord, expected) => {
		const sent: unknown[] = [];
		announceClient(
			{ sendCommand: (m) => sent.push(m) },
			{ hasAccountRecord: () => hasRecord, accountName: () => 'Ann' }
		);
		expect(sent).toEqual(expected);
	});
});
