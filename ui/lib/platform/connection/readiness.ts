import { derived, get, writable, type Readable, type Writable } from 'svelte/store';

export const CORE_STATES = [
	'starting',
	'migrating',
	'loading_config',
	'initializing_corvanes',
	'shutting_down',
	'ready'
] as const;

export type CoreState = (typeof CORE_STATES)[number];

/** The answer of GET /ping and the payload of "core_state_changed". */
export interface CoreReadiness {
	state: CoreState | string;
	message?: string | null;
	progress?: number | null;
}

export const DEFAULT_BACKEND_HOST = '127.0.0.1';
export const DEFAULT_BACKEND_PORT = 49111;

export const backendHost: Writable<string> = writable(DEFAULT_BACKEND_HOST);
export const backendPort: Writable<number> = writable(DEFAULT_BACKEND_PORT);

/** Only a UI beside its own core is the master client; another address of this machine does not count. */
export function isMasterHost(host: string): boolean {
	return host === '127.0.0.1' || host === 'localhost';
}

export const isMasterClient: Readable<boolean> = derived(backendHost, isMasterHost);

export const coreState: Writable<CoreState> = writable('starting');
export const coreMessage: Writable<string | null> = writable(null);
export const coreProgress: Writable<number | null> = writable(null);
export const coreCrashed: Writable<boolean> = writable(false);

/** Goes from false to true once per page load and never back. */
export const hasConnectedOnce: Writable<boolean> = writable(false);

/** A phase this UI has no label for is treated as "starting". */
export function normalizeCoreState(state: unknown): CoreState {
	return (CORE_STATES as readonly unknown[]).includes(state) ? (state as CoreState) : 'starting';
}

/** Message key of the phase label shown on the start page and in the connection-lost dialog. */
export function coreStateLabelKey(state: unknown): string {
	const known = normalizeCoreState(state);
	return known === 'ready' ? 'core_state_starting' : `core_state_${known}`;
}

/** Writes one readiness record into the core state stores; missing fields become null. */
export function applyReadiness(readiness: CoreReadiness): CoreState {
	const state = normalizeCoreState(readiness.state);
	coreState.set(state);
	coreMessage.set(readiness.message ?? null);
	coreProgress.set(typeof readiness.progress === 'number' ? readiness.progress : null);
	return state;
}

export function coreBaseUrl(host: string = get(backendHost), port: number = get(backendPort)): string {
	return `http://${host}:${port}`;
}
