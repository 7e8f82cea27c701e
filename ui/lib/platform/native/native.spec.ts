import { readFileSync } from 'node:fs';
import { relative } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { sourceFiles, uiDir } from '../../../scripts/catalogue.mjs';
import { BRIDGE_GLOBAL } from './bridge';
import type { NativeBackend } from './backend';
import { fakeBridge } from './fakeBridge.testing';
import { browserBackend, nativeBackend, NATIVE_EVENTS, OPEN_PERMISSIONS_REPORT } from '.';

afterEach(() => {
	delete (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL];
});

type Call = [string, (b: NativeBackend) => Promise<unknown>, string, Record<string, unknown>];

const CALLS: Call[] = [
	['spawnCore', (b) => b.spawnCore(49111), 'spawn_core', { port: 49111 }],
	['coreExitStatus', (b) => b.coreExitStatus(), 'core_exit_status', {}],
	['getPermissions', (b) => b.getPermissions(), 'get_permissions', {}],
	['requestPermission', (b) => b.requestPermission('accessibility'), 'request_permission', { kind: 'accessibility' }],
	[
		'openPermissionSettings',
		(b) => b.openPermissionSettings('microphone'),
		'open_permission_settings',
		{ kind: 'microphone' }
	],
	['openExternal', (b) => b.openExternal('https://a.test'), 'open_external', { url: 'https://a.test' }],
	[
		'pickPath',
		(b) => b.pickPath({ directory: true, multiple: false }),
		'plugin:dialog|open',
		{ options: { directory: true, multiple: false } }
	],
	['getUpdateStatus', (b) => b.getUpdateStatus(), 'get_update_status', {}],
	['checkForUpdate', (b) => b.checkForUpdate(), 'check_for_update', {}],
	['installUpdate', (b) => b.installUpdate(), 'install_update', {}],
	['appVersion', (b) => b.appVersion(), 'plugin:app|version', {}]
];

describe('the window backend', () => {
	it.each(CALLS)('%s calls %s with its arguments', async (_name, call, cmd, args) => {
		const fake = fakeBridge({ [cmd]: () => null });
		await call(fake.backend);
		expect(fake.calls).toEqual([{ cmd, args }]);
	});

	it.each(CALLS)('%s passes the native error text on', async (_name, call) => {
		await expect(call(fakeBridge().backend)).rejects.toMatch(/^Command .* not found$/);
	});

	it('answers what the native side answers; a dialog without a path answers null', async () => {
		const report = {
			platform_supported: true,
			microphone: 'denied',
			accessibility: 'granted',
			screen_recording: 'granted'
		};
		const status = { channel: 'unstable', available: '3.3.0', error: null };
		const fake = fakeBridge({
			get_permissions: () => report,
			get_update_status: () => status,
			check_for_update: () => null,
			core_exit_status: () => ({ code: 3, output: ['boom'] }),
			'plugin:dialog|open': (args) => ((args.options as { directory: boolean }).directory ? '/games' : null)
		});
		const b = fake.backend;
		expect(await b.getPermissions()).toEqual(report);
		expect(await b.getUpdateStatus()).toEqual(status);
		expect(await b.checkForUpdate()).toBeNull();
		expect(await b.coreExitStatus()).toEqual({ code: 3, output: ['boom'] });
		expect(await b.pickPath({ directory: true, multiple: false })).toBe('/games');
		expect(await b.pickPath({ directory: false, multiple: false })).toBeNull();
	});

	it('hands each event payload to its listener until unlistened', async () => {
		const fake = fakeBridge();
		const seen: unknown[] = [];
		const stop = await fake.backend.listen('update-progress', (progress) => seen.push(progress.percent));
		await fake.backend.listen('deep-link://new-url', (urls) => seen.push(urls));
		fake.emit('update-progress', { version: '3.3.0', percent: 40, downloaded: 4, total: 10, bytesPerSecond: 1 });
		fake.emit('deep-link://new-url', ['corvane://auth/callback?code=1']);
		stop();
		fake.emit('update-progress', { version: '3.3.0', percent: 50, downloaded: 5, total: 10, bytesPerSecond: 1 });
		expect(seen).toEqual([40, ['corvane://auth/callback?code=1']]);
	});
});

describe('the browser backend', () => {
	it.each(CALLS.filter(([name]) => name !== 'getPermissions'))('%s is refused outside the window', async (_n, call) => {
		await expect(call(browserBackend())).rejects.toThrow('only available inside the application window');
	});

	it('reports every permission granted and never emits an event', async () => {
		const b = browserBackend();
		expect(b.isWindow).toBe(false);
		expect(await b.getPermissions()).toEqual(OPEN_PERMISSIONS_REPORT);
		const stop = await b.listen('update-channel', () => {});
		expect(() => stop()).not.toThrow();
	});
});

describe('the page backend', () => {
	it('is chosen once: the window backend when the bridge is there at the first call', async () => {
		const fake = fakeBridge({ get_permissions: () => ({ platform_supported: true }) });
		(window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL] = fake.bridge;
		const first = nativeBackend();
		delete (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL];
		expect(nativeBackend()).toBe(first);
		expect(first.isWindow).toBe(true);
		expect(await first.getPermissions()).toEqual({ platform_supported: true });
	});
});

describe('the door to the native side', () => {
	it('is the only place that names a native command or event', () => {
		const names = [...CALLS.map(([, , cmd]) => cmd), ...NATIVE_EVENTS];
		const named = new RegExp(`['"\`](${names.map((n) => n.replace(/[|/.]/g, '\\$&')).join('|')})['"\`]`);
		const offenders: string[] = [];
		for (const top of ['lib', 'routes']) {
			for (const file of sourceFiles(`${uiDir}/${top}`)) {
				const path = relative(uiDir, file);
				if (!path.startsWith('lib/platform/native/') && named.test(readFileSync(file, 'utf8'))) offenders.push(path);
			}
		}
		expect(offenders).toEqual([]);
	});
});
