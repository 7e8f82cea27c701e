import { afterEach, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import { browserBackend, type UpdateStatus } from '$lib/platform/native';
import { fakeBridge } from '$lib/platform/native/fakeBridge.testing';
import { checkForUpdate, installUpdate, mountUpdateListeners, type UpdateNative } from './updater';
import { updateAvailable, updateChannel, updateProgress, updateStatus, updateTransfer } from './state';

function fakeNative({
	isWindow = true,
	status = { channel: 'unstable', available: null, error: null } as UpdateStatus | Error
} = {}) {
	let finishInstall: (error?: string) => void = () => {};
	const fake = fakeBridge({
		get_update_status: () => (status instanceof Error ? Promise.reject(status) : status),
		check_for_update: () => null,
		install_update: () =>
			new Promise<void>((resolve, reject) => (finishInstall = (error) => (error ? reject(error) : resolve())))
	});
	const native: UpdateNative = isWindow ? fake.backend : browserBackend();
	return {
		native,
		calls: fake.calls,
		emit: fake.emit,
		rejectInstall: (error: string) => finishInstall(error)
	};
}

const stores = () => ({
	channel: get(updateChannel),
	available: get(updateAvailable),
	status: get(updateStatus),
	progress: get(updateProgress),
	transfer: get(updateTransfer)
});

afterEach(() => {
	for (const store of [updateChannel, updateAvailable, updateStatus, updateProgress, updateTransfer]) store.set(null);
});

describe('mountUpdateListeners', () => {
	it('in a plain browser listens to nothing and asks nothing', () => {
		const f = fakeNative({ isWindow: false });
		mountUpdateListeners(f.native);
		expect(f.calls).toEqual([]);
	});

	it.each([
		['update-channel', 'production', { channel: 'production' }],
		['update-available', '3.3.0', { available: '3.3.0' }],
		['update-downloading', '3.3.0', { status: 'Downloading v3.3.0...', progress: 0, transfer: null }],
		[
			'update-progress',
			{ version: '3.3.0', percent: 42, downloaded: 420, total: 1000, bytesPerSecond: 77 },
			{ progress: 0.42, transfer: { downloaded: 420, total: 1000, bytesPerSecond: 77 } }
		],
		[
			'update-progress',
			{ version: '3.3.0', percent: null, downloaded: 5, total: null, bytesPerSecond: 5 },
			{ progress: null, transfer: { downloaded: 5, total: null, bytesPerSecond: 5 } }
		],
		[
			'update-installing',
			'3.3.0',
			{ status: 'Installing v3.3.0. Corvane IX restarts in a moment.', progress: null, transfer: null }
		],
		['update-failed', 'disk full', { status: null, progress: null, transfer: null }]
	])('%s %j', async (event, payload, expected) => {
		const f = fakeNative();
		const toasts: unknown[] = [];
		mountUpdateListeners(f.native, (t) => toasts.push(t));
		await vi.waitFor(() => expect(get(updateChannel)).toBe('unstable'));
		updateStatus.set('running');
		updateTransfer.set({ downloaded: 1, total: 2, bytesPerSecond: 3 });
		f.emit(event, payload);
		expect(stores()).toMatchObject(expected);
		expect(toasts).toEqual(
			event === 'update-failed' ? [{ message: 'Update failed: disk full', type: 'error', autohide: false }] : []
		);
	});

	it('reads the status after listening: a found version is taken, a null never clears one', async () => {
		const f = fakeNative({ status: { channel: 'unstable', available: '3.3.0', error: null } });
		mountUpdateListeners(f.native);
		await vi.waitFor(() => expect(get(updateAvailable)).toBe('3.3.0'));

		updateAvailable.set('3.4.0');
		const later = fakeNative({ status: { channel: 'production', available: null, error: null } });
		mountUpdateListeners(later.native);
		await vi.waitFor(() => expect(get(updateChannel)).toBe('production'));
		expect(get(updateAvailable)).toBe('3.4.0');
	});

	it('a check error of the status and a failed status call go to the console only', async () => {
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		const toasts: unknown[] = [];
		mountUpdateListeners(
			fakeNative({ status: { channel: 'unstable', available: null, error: 'offline' } }).native,
			(t) => toasts.push(t)
		);
		mountUpdateListeners(fakeNative({ status: new Error('bridge gone') }).native, (t) => toasts.push(t));
		await vi.waitFor(() => expect(error).toHaveBeenCalledTimes(2));
		expect(error.mock.calls.map((c) => c[0]).sort()).toEqual([
			'Could not read the update status:',
			'Update check failed:'
		]);
		expect(toasts).toEqual([]);
	});
});

describe('installUpdate', () => {
	it.each([['rejection first'], ['"update-failed" first']])(
		'%s: the install ends cleared, with one toast',
		async (order) => {
			const f = fakeNative();
			const toasts: unknown[] = [];
			mountUpdateListeners(f.native, (t) => toasts.push(t));
			updateAvailable.set('3.3.0');
			const run = installUpdate(f.native);
			expect([get(updateStatus), get(updateProgress)]).toEqual(['Downloading v3.3.0...', 0]);
			f.emit('update-downloading', '3.3.0');
			f.emit('update-progress', { version: '3.3.0', percent: 30, downloaded: 3, total: 10, bytesPerSecond: 1 });
			if (order === 'rejection first') {
				f.rejectInstall('signature bad');
				await run;
				f.emit('update-failed', 'signature bad');
			} else {
				f.emit('update-failed', 'signature bad');
				f.rejectInstall('signature bad');
				await run;
			}
			expect(stores()).toMatchObject({ status: null, progress: null, transfer: null, available: '3.3.0' });
			expect(toasts).toHaveLength(1);
		}
	);
});

describe('checkForUpdate', () => {
	it.each([
		['nothing newer', async () => null, [{ message: 'You are up to date!', type: 'success' }]],
		['a version: the event does the rest', async () => '3.3.0', []],
		[
			'a rejection shows the native text',
			async () => Promise.reject('error sending request for url'),
			[{ message: 'Update failed: error sending request for url', type: 'error' }]
		]
	])('%s', async (_name, answer, toasts) => {
		const native = { ...fakeNative().native, checkForUpdate: answer as UpdateNative['checkForUpdate'] };
		const shown: unknown[] = [];
		await checkForUpdate(native, (t) => shown.push(t));
		expect(shown).toEqual(toasts);
	});
});
