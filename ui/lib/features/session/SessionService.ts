import type { Session, SupabaseClient, UserIdentity } from '@supabase/supabase-js';
import type { Writable } from 'svelte/store';
import type { AccountRecord } from '$lib/platform/webapi/types';
import { DEEP_LINK_EVENT, type NativeBackend, type Unlisten } from '$lib/platform/native';
import type { WebApi } from '$lib/platform/webapi/WebApi';
import { authRedirectUrl, callbackParams, isCallbackDeepLink, isExpiredLinkError } from './callback';
import { setCrashReportUser } from './crashReport';
import { deviceName, readDeviceToken, removeDeviceToken, writeDeviceToken } from './deviceToken';

export const MACHINE_HASH_TIMEOUT_MS = 3000;
export const LINK_EXPIRED_TOAST_MS = 8000;
export const LOGIN_POLL_MS = 2000;

export type OAuthProvider = 'google' | 'discord' | 'github';
export const SIGN_IN_PROVIDERS: readonly OAuthProvider[] = ['google', 'discord', 'github'];

/** What sign-in sends to the core. */
export interface CoreAnnouncer {
	sendCommand(message: Record<string, unknown> & { command: string }): void;
}

/** A pending core call that can be cancelled (the core client's cancellable promise fits). */
export type CancellableCall<T> = PromiseLike<T> & { cancel?: () => void };

export type WebApiLike = Pick<WebApi, 'me' | 'createDeviceToken' | 'revokeDeviceToken' | 'acceptTerms'>;

export interface SessionServiceOptions {
	webSocketService: CoreAnnouncer;
	webApi: WebApiLike;
	/** The sign-in service's address and public key; the client is made on first use unless `supabase` is given. */
	supabaseUrl?: string;
	supabaseAnonKey?: string;
	supabase?: SupabaseClient;
	/** The core's GET /system/machine-hash. */
	machineHash?: () => CancellableCall<{ machine_hash?: string | null } | null | undefined>;
	/** Inside the window the browser is the system's and the sign-in comes back as a deep link. */
	native: Pick<NativeBackend, 'isWindow' | 'openExternal' | 'listen'>;
	/** Navigates the page itself (ordinary browser). */
	assign: (url: string) => void;
	/** The page address and a way to replace the current history entry's address. */
	location: () => string;
	replaceAddress: (path: string) => void;
	storage: Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;
	userAgent: string;
	toast: (toast: { message: string; type: string; timeout: number }) => void;
	linkExpiredMessage: () => string;
	/** The UI's secrets map, kept in step with the device token so a later whole-map save cannot undo it. */
	secrets?: Writable<Record<string, string>>;
	machineHashTimeoutMs?: number;
	logger?: Pick<Console, 'error'>;
}

const TIMED_OUT = Symbol('timed out');

type Auth = SupabaseClient['auth'];

export class SessionService {
	readonly webSocketService: CoreAnnouncer;
	deviceToken: string | null = null;
	deviceTokenId: string | null = null;
	signingIn: Promise<AccountRecord> | null = null;
	me: AccountRecord | null = null;
	announced: string | null = null;

	private readonly options: SessionServiceOptions;
	private readonly redirectUrl: string;
	private listening: Promise<Unlisten> | null = null;
	/** One exchange per code: the same link arriving twice must not redeem (and fail) a second time. */
	private readonly redeeming = new Map<string, Promise<AccountRecord | null>>();
	private client: Promise<SupabaseClient> | null;

	constructor(options: SessionServiceOptions) {
		this.options = options;
		this.webSocketService = options.webSocketService;
		this.redirectUrl = authRedirectUrl(options.native.isWindow);
		this.client = options.supabase ? Promise.resolve(options.supabase) : null;
	}

	/** The sign-in service's client; its SDK is loaded on first use, which keeps it off the start page's path. */
	auth(): Promise<Auth> {
		const { supabaseUrl = '', supabaseAnonKey = '', storage } = this.options;
		this.client ??= import('@supabase/supabase-js').then(({ createClient }) =>
			createClient(supabaseUrl, supabaseAnonKey, {
				auth: {
					flowType: 'pkce',
					persistSession: true,
					autoRefreshToken: true,
					// Codes are exchanged by handleCallback alone; the client must not take up anything from the address.
					detectSessionInUrl: false,
					storage
				}
			})
		);
		const client = this.client;
		// A failed load is tried again on the next use.
		client.catch(() => {
			if (this.client === client) this.client = null;
		});
		return client.then((made) => made.auth);
	}

	get redirectTo(): string {
		return this.redirectUrl;
	}

	async initialize(): Promise<AccountRecord | null> {
		if (this.options.native.isWindow) {
			this.listening ??= this.options.native.listen(DEEP_LINK_EVENT, (payload) => {
				const urls: unknown[] = Array.isArray(payload) ? payload : [];
				for (const url of urls) {
					if (!isCallbackDeepLink(url)) continue;
					this.handleCallback(url).catch((error) => this.logFailure(error));
				}
			});
			await this.listening;
		} else {
			const address = this.options.location();
			const parsed = safeUrl(address);
			if (parsed && (parsed.search.includes('code=') || parsed.hash.includes('access_token='))) {
				let record: AccountRecord | null;
				try {
					record = await this.handleCallback(address);
				} finally {
					// The code is spent and fragment tokens are refused: neither stays in the address or history.
					this.options.replaceAddress(parsed.pathname);
				}
				if (record) return record;
			}
		}
		const session = await this.currentSession();
		return session ? this.afterSignIn(session) : null;
	}

	async signIn(provider: OAuthProvider | string): Promise<void> {
		const auth = await this.auth();
		await this.openProvider((options) => auth.signInWithOAuth({ provider: provider as OAuthProvider, options }));
	}

	async signInWithEmail(email: string): Promise<void> {
		const { error } = await (
			await this.auth()
		).signInWithOtp({
			email,
			options: { emailRedirectTo: this.redirectUrl, shouldCreateUser: true }
		});
		if (error) throw error;
	}

	async handleCallback(url: string): Promise<AccountRecord | null> {
		const params = callbackParams(url);
		// Tokens in a fragment are not taken up: any page or link could hand over someone else's session that way.
		if (!params?.code) return null;
		const code = params.code;
		const pending = this.redeeming.get(code);
		if (pending) return pending;
		const run = this.redeem(code).finally(() => this.redeeming.delete(code));
		this.redeeming.set(code, run);
		return run;
	}

	private async redeem(code: string): Promise<AccountRecord | null> {
		const existing = await this.currentSession();
		if (existing) return this.afterSignIn(existing);
		let result;
		try {
			result = await (await this.auth()).exchangeCodeForSession(code);
		} catch (error) {
			return this.sessionAfterFailedRedeem(error);
		}
		if (result.error) return this.sessionAfterFailedRedeem(result.error);
		return result.data.session ? this.afterSignIn(result.data.session) : null;
	}

	async currentSession(): Promise<Session | null> {
		const { data } = await (await this.auth()).getSession();
		return data.session ?? null;
	}

	async refreshMe(): Promise<AccountRecord | null> {
		const session = await this.currentSession();
		if (!session) return null;
		this.me = await this.options.webApi.me(session.access_token);
		return this.me;
	}

	async acceptTerms(version: string): Promise<void> {
		const session = await this.currentSession();
		if (!session) throw new Error('not signed in');
		await this.options.webApi.acceptTerms(session.access_token, version);
		await this.refreshMe();
	}

	async identities(): Promise<UserIdentity[]> {
		const auth = await this.auth();
		await auth.refreshSession().catch(() => undefined);
		const { data, error } = await auth.getUserIdentities();
		if (error) throw error;
		return data?.identities ?? [];
	}

	async linkIdentity(provider: OAuthProvider | string): Promise<void> {
		const auth = await this.auth();
		await this.openProvider((options) => auth.linkIdentity({ provider: provider as OAuthProvider, options }));
	}

	async unlinkIdentity(identity: UserIdentity): Promise<void> {
		const auth = await this.auth();
		const { data, error } = await auth.getUserIdentities();
		const list = error ? [] : (data?.identities ?? []);
		if (list.length < 2) throw new Error('last-identity');
		const answer = await auth.unlinkIdentity(identity);
		if (answer.error) throw answer.error;
	}

	async signOut(): Promise<void> {
		const session = await this.currentSession();
		const tokenId = this.deviceTokenId ?? readDeviceToken(this.options.storage)?.id ?? null;
		if (session && tokenId) {
			try {
				await this.options.webApi.revokeDeviceToken(session.access_token, tokenId);
			} catch {
				// The token is forgotten here either way; the account page lists what is left.
			}
		}
		const auth = await this.auth();
		const { error } = await auth.signOut();
		// The service may be unreachable; the user asked to sign out, so this device forgets the session anyway.
		if (error) this.forgetStoredSession(auth);
		removeDeviceToken(this.options.storage);
		this.deviceToken = null;
		this.deviceTokenId = null;
		this.me = null;
		this.announced = null;
		this.webSocketService.sendCommand({ command: 'client_logged_out' });
		setCrashReportUser(null);
	}

	async sessionAfterFailedRedeem(error: unknown): Promise<AccountRecord | null> {
		const session = await this.currentSession();
		if (session) return this.afterSignIn(session);
		if (isExpiredLinkError(error)) {
			this.options.toast({
				message: this.options.linkExpiredMessage(),
				type: 'warning',
				timeout: LINK_EXPIRED_TOAST_MS
			});
			return null;
		}
		throw error;
	}

	afterSignIn(session: Session): Promise<AccountRecord> {
		if (this.signingIn) return this.signingIn;
		const run = this.runSignIn(session).finally(() => {
			if (this.signingIn === run) this.signingIn = null;
		});
		this.signingIn = run;
		return run;
	}

	async runSignIn(session: Session): Promise<AccountRecord> {
		const storage = this.options.storage;
		const me = await this.options.webApi.me(await this.freshToken(session));
		this.me = me;
		const stored = readDeviceToken(storage);
		const known = stored && stored.userId === me.user.id && me.devices?.some((device) => device.id === stored.id);
		if (stored && known) {
			this.deviceToken = stored.token;
			this.deviceTokenId = stored.id;
		} else {
			const name = deviceName(this.options.userAgent);
			const hash = await this.machineHashWithTimeout();
			const created = await this.options.webApi.createDeviceToken(await this.freshToken(session), name, hash);
			this.deviceToken = created.token;
			this.deviceTokenId = created.id;
			writeDeviceToken(storage, { id: created.id, token: created.token, userId: me.user.id });
			await this.refreshMe();
		}
		this.announceToCore();
		return this.me ?? me;
	}

	announceToCore(): void {
		const me = this.me;
		const token = this.deviceToken;
		if (!me || !token) return;
		const key = `${me.user.id}|${token}`;
		if (key === this.announced) return;
		this.announced = key;
		this.options.secrets?.update((map) => ({ ...map, corvane_pro: token }));
		this.webSocketService.sendCommand({
			command: 'save_secret',
			secret_name: 'corvane_pro',
			secret_value: token,
			show_message: false
		});
		this.webSocketService.sendCommand({
			command: 'client_logged_in',
			account_name: accountNameOf(me),
			user_id: me.user.id
		});
		setCrashReportUser(me.user.id);
	}

	async machineHashWithTimeout(): Promise<string | undefined> {
		const ask = this.options.machineHash;
		if (!ask) return undefined;
		let call: CancellableCall<{ machine_hash?: string | null } | null | undefined>;
		try {
			call = ask();
		} catch {
			return undefined;
		}
		let timer: ReturnType<typeof setTimeout> | undefined;
		const timeout = new Promise<typeof TIMED_OUT>((resolve) => {
			timer = setTimeout(() => resolve(TIMED_OUT), this.options.machineHashTimeoutMs ?? MACHINE_HASH_TIMEOUT_MS);
		});
		const answer = Promise.resolve(call).then(
			(value) => value?.machine_hash,
			() => undefined
		);
		const result = await Promise.race([answer, timeout]);
		clearTimeout(timer);
		if (result === TIMED_OUT) {
			call.cancel?.();
			return undefined;
		}
		return typeof result === 'string' && result ? result : undefined;
	}

	/** The client's current access token (refreshed by the client when due), else the one just handed over. */
	private async freshToken(session: Session): Promise<string> {
		return (await this.currentSession())?.access_token ?? session.access_token;
	}

	/** Asks the service for a provider's address (the client must not navigate itself) and opens it. */
	private async openProvider(
		ask: (options: { redirectTo: string; skipBrowserRedirect: true }) => Promise<{
			data: { url: string | null };
			error: unknown;
		}>
	): Promise<void> {
		const { data, error } = await ask({ redirectTo: this.redirectUrl, skipBrowserRedirect: true });
		if (error) throw error;
		const url = data.url ?? '';
		if (this.options.native.isWindow) await this.options.native.openExternal(url);
		else this.options.assign(url);
	}

	private forgetStoredSession(auth: Auth): void {
		const prefix = (auth as unknown as { storageKey?: string }).storageKey;
		if (!prefix) return;
		for (const key of [prefix, `${prefix}-user`, `${prefix}-code-verifier`]) this.options.storage.removeItem(key);
	}

	private logFailure(error: unknown): void {
		// Only the message: the callback address and its code stay out of the console.
		const message = error instanceof Error ? error.message : String(error);
		(this.options.logger ?? console).error('Sign-in from the browser failed:', message);
	}
}

export function accountNameOf(record: AccountRecord): string {
	return record.user.display_name || record.user.email;
}

function safeUrl(address: string): URL | null {
	try {
		return new URL(address);
	} catch {
		return null;
	}
}
