// Test set-up shared by the session specs: the local fakes on free loopback ports and a service wired to them.
import { afterAll, beforeAll } from 'vitest';
import { writable } from 'svelte/store';
import { WebApi } from '$lib/platform/webapi/WebApi';
import { startAuthFake } from '../../../../fakes/auth.mjs';
import { startApiFake } from '../../../../fakes/api.mjs';
import { SessionService, type SessionServiceOptions } from './SessionService';

export interface Fakes {
	auth: {
		url: string;
		anonKey: string;
		log: { method: string; path: string; grant?: string }[];
		outbox: { email: string; link: string }[];
		expireFlows(): void;
		verifyAccessToken(token: string): unknown;
		close(): Promise<void>;
	};
	api: {
		url: string;
		log: { method: string; path: string; auth: boolean }[];
		accounts: Map<string, { devices: { id: string; name: string; machine_hash: string | null }[] }>;
		close(): Promise<void>;
	};
}

export async function startFakes(): Promise<Fakes> {
	const auth = await startAuthFake({ port: 0 });
	const api = await startApiFake({ port: 0, verifyAccessToken: auth.verifyAccessToken });
	return { auth, api };
}

/** Starts the fakes for the calling spec file and stops them after it; the getter answers them inside tests. */
export function useFakes(): () => Fakes {
	let fakes: Fakes;
	beforeAll(async () => {
		fakes = await startFakes();
	});
	afterAll(async () => {
		await fakes.auth.close();
		await fakes.api.close();
	});
	return () => fakes;
}

export class MemoryStorage {
	map = new Map<string, string>();
	getItem(key: string) {
		return this.map.has(key) ? (this.map.get(key) as string) : null;
	}
	setItem(key: string, value: string) {
		this.map.set(key, String(value));
	}
	removeItem(key: string) {
		this.map.delete(key);
	}
}

export interface Harness {
	service: SessionService;
	sent: Record<string, unknown>[];
	opened: string[];
	toasts: { message: string; type: string; timeout: number }[];
	storage: MemoryStorage;
	secrets: ReturnType<typeof writable<Record<string, string>>>;
	addresses: string[];
	/** Fires the deep-link event as the native side would. */
	deepLink(...urls: unknown[]): void;
}

export function makeService(fakes: Fakes, options: Partial<SessionServiceOptions> = {}): Harness {
	const sent: Record<string, unknown>[] = [];
	const opened: string[] = [];
	const toasts: Harness['toasts'] = [];
	const addresses: string[] = [];
	const storage = (options.storage as MemoryStorage | undefined) ?? new MemoryStorage();
	const secrets = writable<Record<string, string>>({});
	const handlers: ((payload: unknown) => void)[] = [];
	const service = new SessionService({
		webSocketService: { sendCommand: (message) => sent.push(message) },
		webApi: new WebApi(fakes.api.url),
		supabaseUrl: fakes.auth.url,
		supabaseAnonKey: fakes.auth.anonKey,
		native: {
			isWindow: true,
			openExternal: async (url) => {
				opened.push(url);
			},
			listen: async (_event, handler) => {
				handlers.push(handler as (payload: unknown) => void);
				return () => {};
			}
		},
		assign: (url) => opened.push(url),
		location: () => 'http://localhost:5173/',
		replaceAddress: (path) => addresses.push(path),
		userAgent: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)',
		toast: (toast) => toasts.push(toast),
		linkExpiredMessage: () => 'link expired',
		secrets,
		machineHash: () => Promise.resolve({ machine_hash: 'hash-1' }),
		...options,
		storage
	});
	void service.auth().then((auth) => auth.stopAutoRefresh());
	return {
		service,
		sent,
		opened,
		toasts,
		storage,
		secrets,
		addresses,
		deepLink: (...urls) => handlers.forEach((handler) => handler(urls))
	};
}

/** Plays the browser's part: opens the authorisation address and answers where the service redirects to. */
export async function followAuthorize(url: string): Promise<string> {
	const answer = await fetch(url, { redirect: 'manual' });
	const location = answer.headers.get('location');
	if (!location) throw new Error(`no redirect from the sign-in service (${answer.status})`);
	return location;
}

/** Signs the harness in through a provider and the deep link; resolves with the account record. */
export async function signInThroughBrowser(h: Harness, provider = 'google') {
	await h.service.signIn(provider);
	const callback = await followAuthorize(h.opened[h.opened.length - 1]);
	return h.service.handleCallback(callback);
}

export const until = async (check: () => boolean, ms = 3000) => {
	const end = Date.now() + ms;
	while (!check()) {
		if (Date.now() > end) throw new Error('condition not met in time');
		await new Promise((r) => setTimeout(r, 10));
	}
};
