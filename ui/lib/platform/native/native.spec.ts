import { afterEach, describe, expect, it, vi } from 'vitest';
import { BRIDGE_GLOBAL } from './bridge';
import { invoke, isNativeShell, listen } from '.';

afterEach(() => {
	delete (window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL];
});

describe('native module', () => {
	it('in a plain browser: not the native shell, commands reject, listening is a no-op', async () => {
		expect(isNativeShell()).toBe(false);
		await expect(invoke('get_permissions')).rejects.toThrow('only available inside the application window');
		const unlisten = await listen('update-channel', () => {});
		expect(() => unlisten()).not.toThrow();
	});

	it('inside the window: passes calls and events through the bridge, errors as they come', async () => {
		const handlers: Record<string, (e: { event: string; payload: unknown }) => void> = {};
		const unlisten = vi.fn();
		(window as unknown as Record<string, unknown>)[BRIDGE_GLOBAL] = {
			invoke: vi.fn(async (cmd: string, args: Record<string, unknown>) => {
				if (cmd === 'bad') throw 'Command bad not found';
				return { cmd, args };
			}),
			listen: vi.fn(async (event: string, handler: (e: { event: string; payload: unknown }) => void) => {
				handlers[event] = handler;
				return unlisten;
			})
		};
		expect(isNativeShell()).toBe(true);
		await expect(invoke('spawn_core', { port: 49111 })).resolves.toEqual({ cmd: 'spawn_core', args: { port: 49111 } });
		await expect(invoke('bad')).rejects.toBe('Command bad not found');

		const seen: unknown[] = [];
		const stop = await listen('update-channel', (e) => seen.push(e.payload));
		handlers['update-channel']({ event: 'update-channel', payload: 'unstable' });
		stop();
		expect([seen, unlisten.mock.calls.length]).toEqual([['unstable'], 1]);
	});
});
