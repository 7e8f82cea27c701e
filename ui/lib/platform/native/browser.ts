import { openInBrowser } from '$lib/kit/utils/links';
import type { NativeBackend, PermissionsReport } from './backend';

export class NotInNativeShellError extends Error {
	constructor(what: string) {
		super(`${what} is only available inside the application window`);
		this.name = 'NotInNativeShellError';
	}
}

/** What a page without a native side is told: no gates, everything granted. */
export const OPEN_PERMISSIONS_REPORT: Readonly<PermissionsReport> = Object.freeze({
	platform_supported: false,
	microphone: 'granted',
	accessibility: 'granted',
	screen_recording: 'granted'
});

const outside = (what: string) => () => Promise.reject(new NotInNativeShellError(what));

/** The backend in a plain browser: no native commands, no events, links in new browser windows. */
export function browserBackend(): NativeBackend {
	return {
		isWindow: false,
		spawnCore: outside('Starting the core'),
		coreExitStatus: outside('The core exit status'),
		getPermissions: async () => ({ ...OPEN_PERMISSIONS_REPORT }),
		requestPermission: outside('Requesting a permission'),
		openPermissionSettings: outside('The permission settings'),
		openExternal: outside('Opening an address in the system'),
		openUrl: async (url) => openInBrowser(url),
		pickPath: outside('The path dialog'),
		getUpdateStatus: outside('The update status'),
		checkForUpdate: outside('Checking for updates'),
		installUpdate: outside('Installing an update'),
		appVersion: outside('The application version'),
		listen: async () => () => {}
	};
}
