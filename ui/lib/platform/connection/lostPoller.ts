import { get, writable, type Readable } from 'svelte/store';
import { modalStore, type ModalStore } from '$lib/kit/overlays';
import { announceClient, type ClientSession } from './connectionLoss';
import type { ClientMessage } from './messages';
import { applyReadiness, coreBaseUrl, coreCrashed, coreState, hasConnectedOnce, type CoreReadiness } from './readiness';

export const LOST_POLL_INTERVAL_MS = 200;
/** After this many failed polls in a row the dialog offers another host or port. */
export const FAILURES_BEFORE_FORM = 5;

export interface LostPollerOptions {
	ping(): Promise<CoreReadiness>;
	/** Points the core client at a base address (on retry). */
	setBase(base: string): void;
	ws: { connect(): void; sendCommand(message: ClientMessage): void };
	session: ClientSession;
	/** Defaults to the shared dialog queue, whose first entry is this dialog. */
	modal?: Pick<ModalStore, 'close'> & Readable<{ response?: (answer: unknown) => void }[]>;
	intervalMs?: number;
}

export interface LostPoller {
	/** Whether the host and port form is shown. */
	showForm: Readable<boolean>;
	/** Starts polling: once at once, then every 200 ms. */
	start(): void;
	/** The form's button: the client turns to the address in the stores and polls at once. */
	retry(): void;
	/** The dialog is gone: polling stops, and a later instance may announce the client again. */
	destroy(): void;
}

/** The connection-lost dialog's logic: poll the core until it is ready, never giving up by itself. */
export function createLostPoller(options: LostPollerOptions): LostPoller {
	const modal = options.modal ?? modalStore;
	const showForm = writable(false);
	let timer: ReturnType<typeof setInterval> | null = null;
	let inFlight = false;
	let failures = 0;
	let answeredOnce = false;
	let announced = false;

	const stop = () => {
		if (timer !== null) clearInterval(timer);
		timer = null;
	};

	async function poll(): Promise<void> {
		// Timer ticks must not pile up requests behind a slow core.
		if (inFlight) return;
		inFlight = true;
		try {
			let readiness: CoreReadiness;
			try {
				readiness = await options.ping();
			} catch {
				failures += 1;
				coreState.set('starting');
				if (failures >= FAILURES_BEFORE_FORM) showForm.set(true);
				return;
			}
			console.log(`ConnectionLost: Polled Core status: ${readiness.state}`);
			const state = applyReadiness(readiness);
			failures = 0;
			showForm.set(false);
			if (get(coreCrashed)) coreCrashed.set(false);
			if (!answeredOnce) {
				answeredOnce = true;
				options.ws.connect();
			}
			if (!announced && (state === 'loading_config' || state === 'initializing_corvanes' || state === 'ready')) {
				announced = true;
				announceClient(options.ws, options.session);
			}
			if (state === 'ready' && timer !== null) {
				stop();
				hasConnectedOnce.set(true);
				const [top] = get(modal);
				if (top) {
					top.response?.(true);
					modal.close();
				}
			}
		} finally {
			inFlight = false;
		}
	}

	return {
		showForm,
		start() {
			stop();
			timer = setInterval(() => void poll(), options.intervalMs ?? LOST_POLL_INTERVAL_MS);
			void poll();
		},
		retry() {
			options.setBase(coreBaseUrl());
			failures = 0;
			announced = false;
			showForm.set(false);
			void poll();
		},
		destroy() {
			stop();
			announced = false;
		}
	};
}
