import { escapeHtml } from './html';
import type { CoreReadiness } from './readiness';

export interface Clock {
	now(): number;
	sleep(ms: number): Promise<void>;
}

export const realClock: Clock = {
	now: () => Date.now(),
	sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms))
};

export const READY_TIMEOUT_MS = 120000;
export const FIRST_WAIT_MS = 500;
export const WAIT_FACTOR = 1.5;
export const MAX_WAIT_MS = 3000;
export const TIMEOUT_MESSAGE = 'Backend startup timed out';

/** The core died while starting; `html` is the exit report, already escaped. */
export class CoreExitedError extends Error {
	constructor(readonly html: string) {
		super(html);
		this.name = 'CoreExitedError';
	}
}

export interface WaitForCoreOptions {
	/** GET /ping; any rejection counts as "not reachable yet". */
	ping(): Promise<CoreReadiness>;
	clock?: Clock;
	timeoutMs?: number;
	/** Every answer, ready included; `first` only for the first answer of this wait. */
	onAnswer?(readiness: CoreReadiness, first: boolean): void;
	/** Every failed ping, with whether any answer came before it. */
	onFailure?(error: unknown, answeredBefore: boolean): void;
	/** Asked after each failed ping: the exit report when the core has ended, else null. */
	exitReport?(): Promise<string | null>;
}

/**
 * Polls until the core answers "ready". The first ping goes out at once, then the waits grow from 500 ms by 1.5
 * up to 3000 ms. The timeout counts from the last answer, so a slow but living core is never given up.
 */
export async function waitForCoreReady(options: WaitForCoreOptions): Promise<CoreReadiness> {
	const clock = options.clock ?? realClock;
	const timeout = options.timeoutMs ?? READY_TIMEOUT_MS;
	let since = clock.now();
	let wait = FIRST_WAIT_MS;
	let answered = false;
	while (clock.now() - since < timeout) {
		let readiness: CoreReadiness | null = null;
		let failure: unknown = null;
		try {
			readiness = await options.ping();
		} catch (error) {
			failure = error ?? new Error('ping failed');
		}
		if (readiness) {
			const first = !answered;
			answered = true;
			since = clock.now();
			options.onAnswer?.(readiness, first);
			if (readiness.state === 'ready') return readiness;
		} else {
			const report = (await options.exitReport?.()) ?? null;
			if (report !== null) throw new CoreExitedError(report);
			options.onFailure?.(failure, answered);
		}
		await clock.sleep(wait);
		wait = Math.min(wait * WAIT_FACTOR, MAX_WAIT_MS);
	}
	throw new Error(TIMEOUT_MESSAGE);
}

export interface CoreExitRecord {
	code: number | null;
	output: string[];
}

/**
 * The exit report: a paragraph made from `headline` (given the code in decimal, or "?") and the core's last lines
 * in a preformatted block. Everything is escaped, since the core's output is not ours.
 */
export function exitReportHtml(record: CoreExitRecord, headline: (code: string) => string): string {
	const code = typeof record.code === 'number' ? String(record.code) : '?';
	const lines = (record.output ?? []).map(escapeHtml).join('\n');
	return `<p>${escapeHtml(headline(code))}</p><pre class="text-xs whitespace-pre-wrap break-words">${lines}</pre>`;
}
