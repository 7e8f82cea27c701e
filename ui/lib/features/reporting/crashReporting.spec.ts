import { describe, expect, it, vi } from 'vitest';
import { get, writable } from 'svelte/store';
import {
	createErrorReporting,
	type CrashReportSdk,
	type CrashReportSetup,
	type ErrorReportingState
} from './crashReporting';

function world({
	stored = null as boolean | null,
	analyticsOff = false,
	dsn = 'http://k@127.0.0.1:1/1',
	version = '3.2.16'
} = {}) {
	const posts: string[] = [];
	const sdk = { setups: [] as CrashReportSetup[], tags: [] as [string, string][], users: [] as unknown[] };
	const fake: CrashReportSdk = {
		init: (setup) => sdk.setups.push(setup),
		setTag: (key, value) => sdk.tags.push([key, value]),
		setUser: (user) => sdk.users.push(user)
	};
	let choice: boolean | null = stored;
	const core = {
		getErrorReporting: vi.fn(async (): Promise<ErrorReportingState> => ({ enabled: choice })),
		setErrorReporting: vi.fn(async (enabled: boolean): Promise<ErrorReportingState> => {
			posts.push(`enabled=${enabled}`);
			choice = enabled;
			return { enabled: choice };
		}),
		setErrorReportingChannel: vi.fn(async (channel: string) => {
			posts.push(`channel=${channel}`);
		})
	};
	const channel = writable<string | null>(null);
	const enabled = writable(false);
	const reporting = createErrorReporting({
		core,
		loadSdk: async () => fake,
		dsn,
		appVersion: () => (version ? Promise.resolve(version) : Promise.reject(new Error('outside the window'))),
		analyticsDisabled: () => analyticsOff,
		secrets: () => [],
		channel,
		enabled
	});
	return { reporting, core, posts, sdk, channel, enabled };
}

describe('initErrorReporting', () => {
	it.each([
		['no stored choice, analytics on: stores true and starts', null, false, ['enabled=true'], true, 1],
		['no stored choice, analytics off: stores false, starts nothing', null, true, ['enabled=false'], false, 0],
		['a stored choice is kept as it is', true, true, [], true, 1],
		['stored off', false, false, [], false, 0]
	])('%s', async (_name, stored, analyticsOff, posts, on, starts) => {
		const w = world({ stored, analyticsOff });
		await w.reporting.initErrorReporting();
		expect([w.posts, get(w.enabled), w.sdk.setups.length]).toEqual([posts, on, starts]);
	});

	it('starts the SDK with the release of the native version, or "unknown" outside the window', async () => {
		const inside = world({ stored: true });
		const outside = world({ stored: true, version: '' });
		await inside.reporting.initErrorReporting();
		await outside.reporting.initErrorReporting();
		expect([inside.sdk.setups[0].release, outside.sdk.setups[0].release]).toEqual([
			'corvane-client@3.2.16',
			'corvane-client@unknown'
		]);
	});

	it('starts nothing without an address, whatever the choice', async () => {
		const w = world({ stored: true, dsn: '' });
		await w.reporting.initErrorReporting();
		await w.reporting.setErrorReportingEnabled(true);
		expect(w.sdk.setups).toEqual([]);
	});

	it('a core that does not answer fails it: reporting stays off and the channel is not followed', async () => {
		const w = world();
		w.core.getErrorReporting.mockRejectedValueOnce(new TypeError('Failed to fetch'));
		await expect(w.reporting.initErrorReporting()).rejects.toThrow('Failed to fetch');
		w.channel.set('unstable');
		expect([get(w.enabled), w.posts]).toEqual([false, []]);
	});
});

describe('the switch', () => {
	it('off, on, on again: one start of the SDK; reports raised while off are dropped', async () => {
		const w = world({ stored: false });
		await w.reporting.initErrorReporting();
		expect(w.reporting.filter({ message: 'while off' })).toBeNull();
		await w.reporting.setErrorReportingEnabled(true);
		await w.reporting.setErrorReportingEnabled(false);
		expect(w.reporting.filter({ message: 'off again' })).toBeNull();
		await w.reporting.setErrorReportingEnabled(true);
		expect([w.sdk.setups.length, get(w.enabled), w.posts]).toEqual([
			1,
			true,
			['enabled=true', 'enabled=false', 'enabled=true']
		]);
		expect(w.sdk.setups[0].beforeSend({ message: 'on' })).not.toBeNull();
	});

	it('two starts at the same moment start once', async () => {
		const w = world({ stored: true });
		await Promise.all([w.reporting.initErrorReporting(), w.reporting.setErrorReportingEnabled(true)]);
		expect(w.sdk.setups).toHaveLength(1);
	});

	it('mirrors the core: an answer of null is off; a failure keeps the value and goes to the caller', async () => {
		const w = world();
		w.core.setErrorReporting.mockResolvedValueOnce({ enabled: null });
		await w.reporting.setErrorReportingEnabled(true);
		expect(get(w.enabled)).toBe(false);
		w.enabled.set(true);
		w.core.setErrorReporting.mockRejectedValueOnce(new Error('core gone'));
		await expect(w.reporting.setErrorReportingEnabled(false)).rejects.toThrow('core gone');
		expect(get(w.enabled)).toBe(true);
	});
});

describe('channel and user', () => {
	it('tags and posts every non-empty channel from the first follow on; a failed post is only logged', async () => {
		const w = world({ stored: true });
		const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
		await w.reporting.initErrorReporting();
		w.reporting.followUpdateChannel();
		w.core.setErrorReportingChannel.mockRejectedValueOnce(new Error('no'));
		w.channel.set('production');
		await Promise.resolve();
		w.channel.set('');
		w.channel.set('unstable');
		expect(w.core.setErrorReportingChannel.mock.calls).toEqual([['production'], ['unstable']]);
		expect(w.sdk.tags).toEqual([
			['channel', 'production'],
			['channel', 'unstable']
		]);
		expect(logged).toHaveBeenCalledTimes(1);
	});

	it('keeps the last user and channel until the SDK starts, then applies them', async () => {
		const w = world({ stored: false });
		await w.reporting.initErrorReporting();
		w.channel.set('unstable');
		w.reporting.setCrashReportUser('u-1');
		w.reporting.setCrashReportUser('u-2');
		expect([w.sdk.tags, w.sdk.users]).toEqual([[], []]);
		await w.reporting.setErrorReportingEnabled(true);
		w.reporting.setCrashReportUser(null);
		expect(w.sdk.tags).toEqual([['channel', 'unstable']]);
		expect(w.sdk.users).toEqual([{ id: 'u-2' }, null]);
	});
});
