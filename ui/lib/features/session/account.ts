import { publicSettings } from '$lib/platform/publicSettings';
import { get } from 'svelte/store';
import { WebSocketService, type ClientSession } from '$lib/platform/connection';
import { m } from '$lib/kit/i18n';
import { MainService } from '$lib/platform/core';
import { nativeBackend } from '$lib/platform/native';
import { secrets } from '$lib/features/settings';
import { toastStore } from '$lib/kit/overlays';
import { getWebApi, type AccountRecord } from '$lib/platform/webapi';
import { accountNameOf, SessionService, type SessionServiceOptions } from './SessionService';
import { accountName, hasAcceptedTerms, hasAccountRecord, signedIn, userAvatar } from './state';

let instance: SessionService | null = null;
let overrides: Partial<SessionServiceOptions> = {};

/** Replaces parts of the wiring (tests, other hosts); takes effect for the instance made next. */
export function configureSession(options: Partial<SessionServiceOptions>): void {
	overrides = { ...overrides, ...options };
}

function defaultOptions(): SessionServiceOptions {
	const config = publicSettings();
	return {
		webSocketService: WebSocketService.getInstance(),
		webApi: getWebApi(),
		supabaseUrl: config.supabaseUrl,
		supabaseAnonKey: config.supabaseAnonKey,
		machineHash: () => MainService.getMachineHash(),
		native: nativeBackend(),
		assign: (url) => window.location.assign(url),
		location: () => window.location.href,
		replaceAddress: (path) => history.replaceState(history.state, '', path),
		storage: window.localStorage,
		userAgent: navigator.userAgent,
		toast: (toast) => toastStore.trigger(toast),
		linkExpiredMessage: () => m.login_link_expired(),
		secrets
	};
}

export function getSessionService(): SessionService {
	instance ??= new SessionService({ ...defaultOptions(), ...overrides });
	return instance;
}

let settle: () => void = () => {};
/** Settles once the first initializeSession has finished, whatever its outcome: the frame's gate may wait for it. */
export const sessionReady: Promise<void> = new Promise((resolve) => (settle = resolve));

/** Starts the session of the master client; true when an account is signed in and applied. */
export async function initializeSession(): Promise<boolean> {
	try {
		const record = await getSessionService().initialize();
		if (!record) return false;
		applyAccountState(record);
		return true;
	} finally {
		settle();
	}
}

export function applyAccountState(record: AccountRecord | null | undefined): void {
	if (!record) return;
	accountName.set(accountNameOf(record));
	userAvatar.set(record.user.avatar_url || '');
	signedIn.set(true);
	const terms = record.terms;
	hasAcceptedTerms.set(Boolean(terms?.accepted_at) && terms?.accepted_version === terms?.current_version);
	hasAccountRecord.set(true);
}

export async function signOutAndReset(): Promise<void> {
	await getSessionService().signOut();
	signedIn.set(false);
	accountName.set('');
	userAvatar.set('');
	hasAccountRecord.set(false);
}

/** For the frame's gate: whether this client holds a sign-in session right now. */
export async function hasSession(): Promise<boolean> {
	return (await getSessionService().currentSession()) !== null;
}

/** What the connection code needs to announce the account after client_ready. */
export const clientSession: ClientSession = {
	hasAccountRecord: () => get(hasAccountRecord),
	accountName: () => get(accountName)
};
