import { get, writable } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createLostPoller } from './lostPoller';
import { backendHost, backendPort, coreCrashed, coreState, hasConnectedOnce, type CoreReadiness } from './readiness';

function setup(results: (CoreReadiness | Error | 'hang')[]) {
	const calls: string[] = [];
	const bases: string[] = [];
	let pings = 0;
	const ping = vi.fn(() => {
		pings += 1;
		const next = results.length ? results.shift()! : new Error('refused');
		if (next === 'hang') return new Promise<CoreReadiness>(() => {});
		return next instanceof Error ? Promise.reject(next) : Promise.resolve(next);
	});
	const answers: unknown[] = [];
	const entries = writable([{ response: (answer: unknown) => answers.push(answer) }]);
	const modal = { subscribe: entries.subscribe, close: () => entries.set([]) };
	const poller = createLostPoller({
		ping,
		setBase: (b) => void bases.push(b),
		ws: { connect: () => calls.push('connect'), sendCommand: (m) => calls.push(m.command) },
		session: { hasAccountRecord: () => false, accountName: () => '' },
		modal
	});
	return { poller, calls, bases, answers, entries, pings: () => pings, ping };
}

const tick = (ms = 200) => vi.advanceTimersByTimeAsync(ms);

beforeEach(() => {
	vi.useFakeTimers();
	vi.spyOn(console, 'log').mockImplementation(() => {});
	coreState.set('starting');
	hasConnectedOnce.set(false);
});
afterEach(() => vi.useRealTimers());

describe('createLostPoller', () => {
	it('shows the form after five failures in a row, not after four; an answer hides it', async () => {
		const refused = new Error('refused');
		const { poller } = setup([
			refused,
			refused,
			refused,
			refused,
			{ state: 'starting' },
			refused,
			refused,
			refused,
			refused,
			refused,
			{ state: 'migrating' }
		]);
		poller.start();
		await tick(0);
		await tick(600);
		expect(get(poller.showForm)).toBe(false);
		await tick(200);
		expect(get(poller.showForm)).toBe(false);
		await tick(1000);
		expect(get(poller.showForm)).toBe(true);
		expect(get(coreState)).toBe('starting');
		await tick(200);
		expect([get(poller.showForm), get(coreState)]).toEqual([false, 'migrating']);
	});

	it('keeps one ping in flight at a time', async () => {
		const { poller, pings } = setup(['hang']);
		poller.start();
		await tick(2000);
		expect(pings()).toBe(1);
	});

	it('connects on the first answer, announces once from loading on, and closes with true at "ready"', async () => {
		coreCrashed.set(true);
		const { poller, calls, answers, entries } = setup([
			{ state: 'starting' },
			{ state: 'loading_config' },
			{ state: 'initializing_corvanes' },
			{ state: 'ready' }
		]);
		poller.start();
		await tick(0);
		expect([calls, get(coreCrashed)]).toEqual([['connect'], false]);
		await tick(600);
		expect(calls).toEqual(['connect', 'client_ready']);
		expect([answers, get(entries), get(hasConnectedOnce), get(coreState)]).toEqual([[true], [], true, 'ready']);
	});

	it('retries on the address in the stores and may announce again', async () => {
		const { poller, bases, calls } = setup([{ state: 'loading_config' }, { state: 'loading_config' }]);
		poller.start();
		await tick(0);
		backendHost.set('10.0.0.7');
		backendPort.set(50001);
		poller.retry();
		await tick(0);
		expect(bases).toEqual(['http://10.0.0.7:50001']);
		expect(calls).toEqual(['connect', 'client_ready', 'client_ready']);
		poller.destroy();
	});

	it('stops polling when destroyed', async () => {
		const { poller, pings } = setup([]);
		poller.start();
		await tick(0);
		poller.destroy();
		await tick(2000);
		expect(pings()).toBe(1);
	});
});
