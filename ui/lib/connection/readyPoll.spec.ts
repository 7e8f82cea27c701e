import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CoreReadiness } from './readiness';
import { CoreExitedError, exitReportHtml, waitForCoreReady } from './readyPoll';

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
