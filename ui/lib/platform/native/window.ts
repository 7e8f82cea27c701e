import { openInBrowser } from '$lib/kit/utils/links';
import type { NativeBridge } from './bridge';
import type { NativeBackend } from './backend';

/** The backend inside the application's window: every call goes through the window's bridge. */
export function windowBackend(bridge: NativeBridge): NativeBackend {
	const call = <T>(cmd: string, args: Record<string, unknown> = {}) => bridge.invoke(cmd, args) as Promise<T>;
	const backend: NativeBackend = {
		isWindow: true,
		spawnCore: async (port) => {
			await call('spawn_core', { port });
		},
		coreExitStatus: () => call('core_exit_status'),
		getPermissions: () => call('get_permissions'),
		requestPermission: (kind) => call('request_permission', { kind }),
		openPermissionSettings: async (kind) => {
			await call('open_permission_settings', { kind });
		},
		openExternal: async (url) => {
			await call('open_external', { url });
		},
		async openUrl(url) {
			try {
				await backend.openExternal(url);
				return;
			} catch (error) {
				console.error('open_external failed:', error);
			}
			openInBrowser(url);
		},
		pickPath: async (options) => {
			const chosen = await call<unknown>('plugin:dialog|open', { options });
			return typeof chosen === 'string' ? chosen : null;
		},
		getUpdateStatus: () => call('get_update_status'),
		checkForUpdate: () => call('check_for_update'),
		installUpdate: async () => {
			await call('install_update');
		},
		appVersion: () => call('plugin:app|version'),
		listen: (event, handler) => bridge.listen(event, (emitted) => handler(emitted.payload as never))
	};
	return backend;
}
