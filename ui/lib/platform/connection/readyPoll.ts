import { get } from 'svelte/store';
import { announceClient, type ClientSession } from './connectionLoss';
import { escapeHtml } from '$lib/kit/utils/html';
import type { CoreExitRecord } from '$lib/platform/native';
import type { ClientMessage } from './messages';
import { applyReadiness, backendHost, backendPort, coreBaseUrl, type CoreReadiness } from './readiness';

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

export interface StartPageWaitOptions extends Omit<WaitForCoreOptions, 'onAnswer' | 'onFailure'> {
	ws: { connect(): void; sendCommand(message: ClientMessage): void };
	session: ClientSession;
	/** One per start page instance: the client is announced at most once per instance. */
	announced: { sent: boolean };
	/** The page's error text; the empty text clears it. */
	onErrorText?(text: string): void;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

/**
 * The start page's wait: each answer goes into the core state stores; the first one opens the WebSocket early, and
 * once the core loads its configuration the client is announced (a core first met at "ready" is announced by the
 * app layout instead).
 */
export function waitForCore(options: StartPageWaitOptions): Promise<CoreReadiness> {
	const { ws, session, announced, onErrorText } = options;
	return waitForCoreReady({
		...options,
		onAnswer(readiness, first) {
			const state = applyReadiness(readiness);
			onErrorText?.('');
			if (first) {
				console.log(`Core reachable at ${state}, connecting WebSocket early...`);
				ws.connect();
			}
			if (!announced.sent && (state === 'loading_config' || state === 'initializing_corvanes')) {
				announced.sent = true;
				ws.connect();
				announceClient(ws, session);
				console.log('Sent client_ready command to Core');
			}
		},
		onFailure(error, answeredBefore) {
			console.warn('Backend not ready yet, retrying...');
			if (!answeredBefore) onErrorText?.(errorText(error));
		}
	});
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

export interface ProbeCoreOptions {
	/** Points the core client at a base address before each ping. */
	setBase(base: string): void;
	ping(): Promise<CoreReadiness>;
	/** The host name the page was loaded from. */
	pageHostname: string;
}

export interface ProbeResult {
	/** The core answered "ready". */
	isConnectedToCore: boolean;
	/** Some core answered at all; when false the caller sends every route but "/" to "/". */
	reachable: boolean;
}

/**
 * The page load's look for a core: first on the stored host, then, only if that gives no answer, on the host the
 * page came from. That host becomes the core's host only when it is ready there, so a browser on another machine
 * finds the core it was served beside; the client's base address stays on it whatever it answered.
 */
export async function probeCore(options: ProbeCoreOptions): Promise<ProbeResult> {
	const host = get(backendHost);
	const port = get(backendPort);
	options.setBase(coreBaseUrl(host, port));
	try {
		const answer = await options.ping();
		return { isConnectedToCore: answer.state === 'ready', reachable: true };
	} catch {
		// try the page's own host next
	}
	options.setBase(coreBaseUrl(options.pageHostname, port));
	try {
		const answer = await options.ping();
		const ready = answer.state === 'ready';
		if (ready) backendHost.set(options.pageHostname);
		return { isConnectedToCore: ready, reachable: true };
	} catch {
		console.error(`Failed to connect to Core on either ${host}:${port} or ${options.pageHostname}:${port}`);
		return { isConnectedToCore: false, reachable: false };
	}
}
