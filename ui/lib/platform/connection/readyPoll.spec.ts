import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import { backendHost, coreMessage, coreProgress, coreState, type CoreReadiness } from './readiness';
import { CoreExitedError, exitReportHtml, probeCore, waitForCore, waitForCoreReady } from './readyPoll';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** A ping that answers from a script of results (an Error is a failure) and records when it was called. */
function scriptedPing(script: (CoreReadiness | Error)[], last: CoreReadiness | Error = new Error('refused')) {
	const times: number[] = [];
	const start = Date.now();
	const ping = vi.fn(async () => {
		times.push(Date.now() - start);
		const next = script.length ? script.shift()! : last;
		if (next instanceof Error) throw next;
		return next;
	});
	return { ping, times };
}

async function settle<T>(promise: Promise<T>, ms: number) {
	const outcome = promise.then(
		(value) => ({ value }),
		(error: Error) => ({ error })
	);
	await vi.advanceTimersByTimeAsync(ms);
	return outcome;
}

describe('waitForCoreReady', () => {
	it('pings at once, then waits 500, 750, 1125, 1687.5, 2531.25 and then 3000 ms', async () => {
		let now = 0;
		const sleeps: number[] = [];
		const clock = { now: () => now, sleep: async (ms: number) => void (sleeps.push(ms), (now += ms)) };
		const ping = vi.fn(async (): Promise<CoreReadiness> => {
			throw new Error('refused');
		});
		await expect(waitForCoreReady({ ping, clock, timeoutMs: 20000 })).rejects.toThrow('Backend startup timed out');
		expect(sleeps.slice(0, 8)).toEqual([500, 750, 1125, 1687.5, 2531.25, 3000, 3000, 3000]);
		expect(ping).toHaveBeenCalledTimes(sleeps.length);
	});

	it('gives up 120 s after the start when nothing ever answers', async () => {
		const { ping, times } = scriptedPing([]);
		const outcome = await settle(waitForCoreReady({ ping }), 125000);
		expect(outcome).toEqual({ error: new Error('Backend startup timed out') });
		expect(times[times.length - 1]).toBeLessThan(120000);
	});

	it('counts the timeout from the last answer, so a slow living core is never given up', async () => {
		const loading: CoreReadiness = { state: 'loading_config', message: null, progress: null };
		const { ping } = scriptedPing([], loading);
		const outcome = settle(waitForCoreReady({ ping }), 600000);
		await vi.advanceTimersByTimeAsync(600000);
		let done = false;
		void outcome.then(() => (done = true));
		await vi.advanceTimersByTimeAsync(0);
		expect(done).toBe(false);
		expect(ping.mock.calls.length).toBeGreaterThan(190);
	});

	it('reports answers and failures and resolves on "ready"', async () => {
		const refused = new Error('Failed to fetch');
		const { ping } = scriptedPing([
			refused,
			{ state: 'starting' },
			refused,
			{ state: 'loading_config', message: 'Loading', progress: 0.5 },
			{ state: 'ready', message: null, progress: null }
		]);
		const answers: [string, boolean][] = [];
		const failures: [unknown, boolean][] = [];
		const outcome = await settle(
			waitForCoreReady({
				ping,
				onAnswer: (r, first) => answers.push([r.state, first]),
				onFailure: (error, answered) => failures.push([error, answered])
			}),
			10000
		);
		expect(outcome).toEqual({ value: { state: 'ready', message: null, progress: null } });
		expect(answers).toEqual([
			['starting', true],
			['loading_config', false],
			['ready', false]
		]);
		expect(failures).toEqual([
			[refused, false],
			[refused, true]
		]);
	});

	it('stops at the first failure after which the core has an exit report', async () => {
		const { ping } = scriptedPing([{ state: 'starting' }]);
		const exitReport = vi.fn(async () => '<p>stopped</p>');
		const outcome = await settle(waitForCoreReady({ ping, exitReport }), 10000);
		expect(outcome).toEqual({ error: new CoreExitedError('<p>stopped</p>') });
		expect(ping).toHaveBeenCalledTimes(2);
	});
});

describe('exitReportHtml', () => {
	const headline = (code: string) => `Core stopped (code ${code}). Its last messages:`;

	it('escapes the lines and shows "?" without a code', () => {
		expect(exitReportHtml({ code: null, output: [] }, headline)).toBe(
			'<p>Core stopped (code ?). Its last messages:</p><pre class="text-xs whitespace-pre-wrap break-words"></pre>'
		);
		const html = exitReportHtml({ code: 7, output: ['<b>boom</b> & co', 'done'] }, headline);
		expect(html).toContain('(code 7)');
		expect(html).toContain('&lt;b&gt;boom&lt;/b&gt; &amp; co\ndone</pre>');
	});
});

describe('probeCore', () => {
	/** Answers by base address; a missing entry refuses the connection. */
	function probe(answers: Record<string, string>) {
		let base = '';
		const bases: string[] = [];
		const ping = async (): Promise<CoreReadiness> => {
			bases.push(base);
			if (!(base in answers)) throw new Error('refused');
			return { state: answers[base] };
		};
		const result = probeCore({ setBase: (b) => void (base = b), ping, pageHostname: '127.0.0.2' });
		return { result, bases, base: () => base };
	}

	it.each([
		['the stored host is ready', { 'http://127.0.0.1:49111': 'ready' }, true, true, '127.0.0.1', 1],
		[
			'the stored host is migrating: final',
			{ 'http://127.0.0.1:49111': 'migrating', 'http://127.0.0.2:49111': 'ready' },
			false,
			true,
			'127.0.0.1',
			1
		],
		['the page host is ready', { 'http://127.0.0.2:49111': 'ready' }, true, true, '127.0.0.2', 2],
		['the page host is starting', { 'http://127.0.0.2:49111': 'starting' }, false, true, '127.0.0.1', 2],
		['nobody answers', {}, false, false, '127.0.0.1', 2]
	])('%s', async (_case, answers, connected, reachable, host, pings) => {
		backendHost.set('127.0.0.1');
		vi.spyOn(console, 'error').mockImplementation(() => {});
		const { result, bases, base } = probe(answers);
		expect(await result).toEqual({ isConnectedToCore: connected, reachable });
		expect(get(backendHost)).toBe(host);
		expect(bases).toHaveLength(pings);
		expect(base()).toBe(pings === 1 ? 'http://127.0.0.1:49111' : 'http://127.0.0.2:49111');
	});
});

describe('waitForCore', () => {
	function run(script: (CoreReadiness | Error)[], announced = { sent: false }) {
		const { ping } = scriptedPing(script);
		const calls: string[] = [];
		const errors: string[] = [];
		const ws = { connect: () => calls.push('connect'), sendCommand: (m: { command: string }) => calls.push(m.command) };
		vi.spyOn(console, 'log').mockImplementation(() => {});
		vi.spyOn(console, 'warn').mockImplementation(() => {});
		const session = { hasAccountRecord: () => true, accountName: () => 'Ann' };
		const done = settle(waitForCore({ ping, ws, session, announced, onErrorText: (t) => errors.push(t) }), 20000);
		return { done, calls, errors };
	}

	it('connects early on the first answer and announces the client once, while the core loads', async () => {
		const { done, calls, errors } = run([
			new Error('Failed to fetch'),
			{ state: 'starting' },
			new Error('Failed to fetch'),
			{ state: 'loading_config', message: 'Loading', progress: 0.2 },
			{ state: 'initializing_corvanes' },
			{ state: 'ready' }
		]);
		expect(await done).toEqual({ value: { state: 'ready' } });
		expect(calls).toEqual(['connect', 'connect', 'client_ready', 'client_logged_in']);
		expect(errors).toEqual(['Failed to fetch', '', '', '', '']);
		expect([get(coreState), get(coreMessage), get(coreProgress)]).toEqual(['ready', null, null]);
	});

	it('does not announce a core first met at "ready", nor twice from one page', async () => {
		const ready = run([{ state: 'ready' }]);
		await ready.done;
		expect(ready.calls).toEqual(['connect']);
		const again = run([{ state: 'loading_config' }, { state: 'ready' }], { sent: true });
		await again.done;
		expect(again.calls).toEqual(['connect']);
	});
});
