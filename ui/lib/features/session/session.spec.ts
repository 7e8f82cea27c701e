import { beforeEach, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import { browserBackend } from '$lib/platform/native';
import { WebApi } from '$lib/platform/webapi/WebApi';
import { DEVICE_TOKEN_KEY } from './deviceToken';
import { installCrashReportUserHook } from './crashReport';
import {
	followAuthorize,
	makeService,
	MemoryStorage,
	signInThroughBrowser,
	useFakes,
	until,
	type Fakes
} from './fakes.testing';

const running = useFakes();
let fakes: Fakes;
beforeEach(() => {
	fakes = running();
});

// Every service here is a fresh client on the same storage key, which the client library warns about.
beforeEach(() => {
	const warn = console.warn;
	vi.spyOn(console, 'warn').mockImplementation((...args) => {
		if (!String(args[0]).includes('Multiple GoTrueClient instances')) warn(...args);
	});
});

const exchanges = () => fakes.auth.log.filter((entry) => entry.grant === 'pkce').length;
const deviceCreations = () =>
	fakes.api.log.filter((e) => e.method === 'POST' && e.path === '/api/me/device-token').length;
const commands = (sent: Record<string, unknown>[]) => sent.map((m) => m.command);

describe('sign-in callback', () => {
	it('redeems a code of its own flow and announces the account', async () => {
		const h = makeService(fakes);
		await h.service.initialize();
		await h.service.signIn('github');
		expect(h.opened[0]).toMatch(/\/auth\/v1\/authorize\?provider=github&redirect_to=corvane%3A%2F%2Fauth%2Fcallback/);
		expect(h.opened[0]).toContain('code_challenge_method=s256');
		const callback = await followAuthorize(h.opened[0]);
		expect(callback).toMatch(/^corvane:\/\/auth\/callback\?code=/);

		h.deepLink(callback);
		await until(() => h.sent.length === 2);
		expect((await h.service.currentSession())?.user.email).toBe('pilot@corvane.test');
		expect(h.service.me?.user.email).toBe('pilot@corvane.test');
		expect(JSON.stringify(h.sent[0])).toBe(
			JSON.stringify({
				command: 'save_secret',
				secret_name: 'corvane_pro',
				secret_value: h.service.deviceToken,
				show_message: false
			})
		);
		expect(JSON.stringify(h.sent[1])).toBe(
			JSON.stringify({
				command: 'client_logged_in',
				account_name: 'pilot@corvane.test',
				user_id: h.service.me?.user.id
			})
		);
		expect(get(h.secrets).corvane_pro).toBe(h.service.deviceToken);
	});

	it('signs in through an e-mail link; a spent link returns without a code and is ignored', async () => {
		const h = makeService(fakes);
		await h.service.signInWithEmail('mail@corvane.test');
		const mail = fakes.auth.outbox.filter((entry) => entry.email === 'mail@corvane.test');
		expect(mail).toHaveLength(1);
		const callback = await followAuthorize(mail[0].link);
		expect(callback).toMatch(/^corvane:\/\/auth\/callback\?code=/);
		expect((await h.service.handleCallback(callback))?.user.email).toBe('mail@corvane.test');

		const other = makeService(fakes);
		const spent = await followAuthorize(mail[0].link);
		expect(spent).toMatch(/^corvane:\/\/auth\/callback\?error=access_denied&error_code=otp_expired/);
		expect(await other.service.handleCallback(spent)).toBeNull();
		expect(other.toasts).toEqual([]);
	});

	it('takes up no tokens handed over in a fragment, even valid ones', async () => {
		const victim = makeService(fakes);
		await signInThroughBrowser(victim);
		const stolen = await victim.service.currentSession();
		const h = makeService(fakes);
		await h.service.initialize();
		const fragment = `#access_token=${stolen?.access_token}&refresh_token=${stolen?.refresh_token}`;
		expect(await h.service.handleCallback(`corvane://auth/callback${fragment}`)).toBeNull();
		expect(await h.service.handleCallback(`corvane://auth/callback?x=1${fragment}`)).toBeNull();
		expect(await h.service.currentSession()).toBeNull();
		expect(h.sent).toEqual([]);
	});

	it.each([
		['another scheme', 'corvanex://auth/callback?code=C'],
		['another path', 'corvane://auth/callback/extra?code=C'],
		['another host', 'corvane://evil/callback?code=C'],
		['a web address', 'http://localhost:5173/auth/callback?code=C'],
		['a fragment right after the address', 'corvane://auth/callback#code=C'],
		['no text at all', 42]
	])('ignores a deep link to %s', async (_name, url) => {
		const h = makeService(fakes);
		await h.service.initialize();
		await h.service.signIn('google');
		const code = new URL(await followAuthorize(h.opened[0])).searchParams.get('code') as string;
		const before = exchanges();
		h.deepLink(typeof url === 'string' ? url.replace('C', code) : url);
		await new Promise((r) => setTimeout(r, 50));
		expect(exchanges()).toBe(before);
		expect(await h.service.currentSession()).toBeNull();
	});

	it('does not redeem a code while a session exists, and announces nothing twice', async () => {
		const h = makeService(fakes);
		await h.service.initialize();
		const first = await signInThroughBrowser(h);
		await h.service.signIn('discord');
		const second = await followAuthorize(h.opened[1]);
		const before = exchanges();
		const record = await h.service.handleCallback(second);
		expect(exchanges()).toBe(before);
		expect(record?.user.id).toBe(first?.user.id);
		expect(commands(h.sent)).toEqual(['save_secret', 'client_logged_in']);
	});

	it('shares one redemption and one sign-in run between two deep links of the same sign-in', async () => {
		const h = makeService(fakes);
		await h.service.initialize();
		await h.service.signIn('google');
		const callback = await followAuthorize(h.opened[0]);
		const before = exchanges();
		h.deepLink(callback, callback);
		h.deepLink(callback);
		await until(() => h.sent.length >= 2);
		await new Promise((r) => setTimeout(r, 50));
		expect(exchanges() - before).toBe(1);
		expect(commands(h.sent)).toEqual(['save_secret', 'client_logged_in']);
		expect(h.toasts).toEqual([]);
	});

	describe('expired links', () => {
		const expired = { message: 'link expired', type: 'warning', timeout: 8000 };

		it('warns when the flow has run out', async () => {
			const h = makeService(fakes);
			await h.service.signIn('google');
			const callback = await followAuthorize(h.opened[0]);
			fakes.auth.expireFlows();
			expect(await h.service.handleCallback(callback)).toBeNull();
			expect(h.toasts).toEqual([expired]);
		});

		it('warns when the link was used already or started elsewhere', async () => {
			const h = makeService(fakes);
			const used = await (async () => {
				await h.service.signIn('google');
				const callback = await followAuthorize(h.opened[0]);
				await h.service.handleCallback(callback);
				return callback;
			})();
			await h.service.signOut();

			const other = makeService(fakes);
			expect(await other.service.handleCallback(used)).toBeNull(); // no verifier of this client
			await other.service.signIn('google'); // a verifier, but not the one of that flow
			const foreign = makeService(fakes);
			await foreign.service.signIn('google');
			expect(await other.service.handleCallback(await followAuthorize(foreign.opened[0]))).toBeNull();
			await other.service.signIn('google');
			expect(await other.service.handleCallback(used)).toBeNull(); // spent at the service
			expect(other.toasts).toEqual([expired, expired, expired]);
			expect(await other.service.currentSession()).toBeNull();
		});

		it('raises any other failure', async () => {
			const h = makeService(fakes, { supabaseUrl: 'http://127.0.0.1:9' });
			await h.service.signIn('google');
			vi.spyOn(console, 'error').mockImplementation(() => {});
			await expect(h.service.handleCallback('corvane://auth/callback?code=abc')).rejects.toThrow();
			expect(h.toasts).toEqual([]);
		});
	});

	it('in a browser, redeems the code of the address and cleans the address', async () => {
		const first = makeService(fakes, { native: browserBackend() });
		await first.service.signIn('google');
		expect(first.opened[0]).toContain('redirect_to=http%3A%2F%2Flocalhost%3A5173%2Fauth%2Fcallback');
		const callback = await followAuthorize(first.opened[0]);
		const h = makeService(fakes, { native: browserBackend(), storage: first.storage, location: () => callback });
		const record = await h.service.initialize();
		expect(record?.user.email).toBe('pilot@corvane.test');
		expect(h.addresses).toEqual(['/auth/callback']);

		const leaked = await h.service.currentSession();
		const other = makeService(fakes, {
			native: browserBackend(),
			location: () => `http://localhost:5173/configs#access_token=${leaked?.access_token}&refresh_token=x`
		});
		expect(await other.service.initialize()).toBeNull();
		expect(other.addresses).toEqual(['/configs']);
	});
});

describe('device token', () => {
	it('is created once with the device name and machine hash, then reused in later runs', async () => {
		const h = makeService(fakes);
		const record = await signInThroughBrowser(h);
		const stored = JSON.parse(h.storage.getItem(DEVICE_TOKEN_KEY) as string);
		expect(Object.keys(stored)).toEqual(['id', 'token', 'userId']);
		expect(stored).toEqual({ id: h.service.deviceTokenId, token: h.service.deviceToken, userId: record?.user.id });
		expect(record?.devices.map((d) => d.id)).toContain(stored.id);
		const device = fakes.api.accounts.get(record!.user.id)!.devices.find((d) => d.id === stored.id);
		expect(device).toMatchObject({ name: 'Corvane on Windows', machine_hash: 'hash-1' });

		const creations = deviceCreations();
		const nextRun = makeService(fakes, { storage: h.storage });
		await nextRun.service.initialize();
		expect(deviceCreations()).toBe(creations);
		expect(nextRun.service.deviceToken).toBe(stored.token);
		expect(commands(nextRun.sent)).toEqual(['save_secret', 'client_logged_in']);
	});

	it.each([
		['of another account', (r: { id: string; token: string; userId: string }) => ({ ...r, userId: 'someone-else' })],
		['revoked elsewhere', (r: { id: string; token: string; userId: string }) => ({ ...r, id: 'gone' })],
		['missing a field', (r: { id: string; token: string; userId: string }) => ({ id: r.id, token: r.token })]
	])('is replaced when the stored one is %s', async (_name, alter) => {
		const h = makeService(fakes);
		await signInThroughBrowser(h);
		const stored = JSON.parse(h.storage.getItem(DEVICE_TOKEN_KEY) as string);
		h.storage.setItem(DEVICE_TOKEN_KEY, JSON.stringify(alter(stored)));
		const creations = deviceCreations();
		const nextRun = makeService(fakes, { storage: h.storage });
		await nextRun.service.initialize();
		expect(deviceCreations()).toBe(creations + 1);
		expect(nextRun.service.deviceToken).not.toBe(stored.token);
		expect(JSON.parse(h.storage.getItem(DEVICE_TOKEN_KEY) as string).token).toBe(nextRun.service.deviceToken);
	});

	it('is created without a hash when the core does not answer in time, and the call is cancelled', async () => {
		const cancel = vi.fn();
		const h = makeService(fakes, {
			machineHashTimeoutMs: 30,
			userAgent: 'Mozilla/5.0 (X11; Linux x86_64)',
			machineHash: () => Object.assign(new Promise<never>(() => {}), { cancel })
		});
		const record = await signInThroughBrowser(h);
		expect(cancel).toHaveBeenCalledOnce();
		const device = fakes.api.accounts.get(record!.user.id)!.devices.find((d) => d.id === h.service.deviceTokenId);
		expect(device).toMatchObject({ name: 'Corvane on Linux', machine_hash: null });
	});

	it('leaves no record and no announcement when the web API refuses to create one', async () => {
		const webApi = Object.assign(new WebApi(fakes.api.url), {
			createDeviceToken: () => Promise.reject(new Error('refused'))
		});
		const h = makeService(fakes, { webApi });
		await expect(signInThroughBrowser(h)).rejects.toThrow('refused');
		expect(h.storage.getItem(DEVICE_TOKEN_KEY)).toBeNull();
		expect(h.sent).toEqual([]);
	});
});

describe('sign-out', () => {
	it('revokes the token, ends the session everywhere, forgets the record and tells the core', async () => {
		const users: (string | null)[] = [];
		// Takes what earlier tests left waiting for a hook.
		installCrashReportUserHook(() => {});
		installCrashReportUserHook((id) => users.push(id));
		const h = makeService(fakes);
		const record = await signInThroughBrowser(h);
		const session = await h.service.currentSession();
		const tokenId = h.service.deviceTokenId;
		await h.service.signOut();

		expect(fakes.api.accounts.get(record!.user.id)!.devices.map((d) => d.id)).not.toContain(tokenId);
		expect(fakes.auth.verifyAccessToken(session!.access_token)).toBeNull();
		expect(await h.service.currentSession()).toBeNull();
		expect(h.storage.getItem(DEVICE_TOKEN_KEY)).toBeNull();
		expect([h.service.me, h.service.deviceToken, h.service.deviceTokenId, h.service.announced]).toEqual([
			null,
			null,
			null,
			null
		]);
		expect(commands(h.sent)).toEqual(['save_secret', 'client_logged_in', 'client_logged_out']);
		expect(users).toEqual([record!.user.id, null]);

		const again = await signInThroughBrowser(h);
		expect(again?.user.id).toBe(record?.user.id);
		expect(commands(h.sent).slice(3)).toEqual(['save_secret', 'client_logged_in']);
		installCrashReportUserHook(() => {});
	});

	it('without a session makes no revoke request but still forgets the record and tells the core', async () => {
		const storage = new MemoryStorage();
		storage.setItem(DEVICE_TOKEN_KEY, JSON.stringify({ id: 'd', token: 't', userId: 'u' }));
		const h = makeService(fakes, { storage });
		const before = fakes.api.log.length;
		await h.service.signOut();
		expect(fakes.api.log.length).toBe(before);
		expect(storage.getItem(DEVICE_TOKEN_KEY)).toBeNull();
		expect(h.sent).toEqual([{ command: 'client_logged_out' }]);
	});

	it('forgets the session on this device when the sign-in service cannot be reached', async () => {
		const h = makeService(fakes);
		await signInThroughBrowser(h);
		const dead = makeService(fakes, { storage: h.storage, supabaseUrl: fakes.auth.url.replace(/:\d+$/, ':9') });
		expect(await dead.service.currentSession()).not.toBeNull();
		vi.spyOn(console, 'error').mockImplementation(() => {});
		await dead.service.signOut();
		expect(await dead.service.currentSession()).toBeNull();
		expect(dead.sent).toEqual([{ command: 'client_logged_out' }]);
	});
});

describe('account record and terms', () => {
	it('refreshMe needs a session; acceptTerms records the current version and refuses an old one', async () => {
		const h = makeService(fakes);
		expect(await h.service.refreshMe()).toBeNull();
		await expect(h.service.acceptTerms('x')).rejects.toThrow('not signed in');
		const record = await signInThroughBrowser(h);
		expect(record?.terms.accepted_at).toBeNull();
		await expect(h.service.acceptTerms('1999-01-01')).rejects.toMatchObject({ status: 400, code: 'terms_outdated' });
		await h.service.acceptTerms(record!.terms.current_version);
		expect(h.service.me?.terms.accepted_version).toBe(record!.terms.current_version);
	});

	it('lists, links and unlinks identities, keeping the last one', async () => {
		const h = makeService(fakes, { machineHash: undefined });
		await h.service.signIn('google');
		await h.service.handleCallback(await followAuthorize(h.opened[0] + '&login_hint=links%40corvane.test'));
		const [only] = await h.service.identities();
		expect(only.provider).toBe('google');
		await expect(h.service.unlinkIdentity(only)).rejects.toThrow('last-identity');

		await h.service.linkIdentity('github');
		const callback = await followAuthorize(h.opened[1]);
		expect(callback).toMatch(/^corvane:\/\/auth\/callback\?code=/);
		await h.service.handleCallback(callback);
		const both = await h.service.identities();
		expect(both.map((i) => i.provider).sort()).toEqual(['github', 'google']);
		await h.service.unlinkIdentity(both.find((i) => i.provider === 'google')!);
		expect((await h.service.identities()).map((i) => i.provider)).toEqual(['github']);
	});
});
