import type { PathDialogOptions } from '$lib/kit/components/host';

// Everything the UI asks of the native side and hears from it, typed once. Pages and services take a
// NativeBackend; which one (the window's or the browser's) is decided once per page, in ./index.ts.

export type Unlisten = () => void;

export type PermissionState = 'granted' | 'denied' | 'not_determined';
export type PermissionKind = 'microphone' | 'accessibility' | 'screen_recording';

export interface PermissionsReport {
	platform_supported: boolean;
	microphone: PermissionState | string;
	accessibility: PermissionState | string;
	screen_recording: PermissionState | string;
}

/** The core's last exit: its code (null when it was killed) and its last output lines. */
export interface CoreExitRecord {
	code: number | null;
	output: string[];
}

export type { FileFilter, PathDialogOptions } from '$lib/kit/components/host';

/** The answer of `get_update_status`. */
export interface UpdateStatus {
	channel: string;
	available: string | null;
	error: string | null;
}

/** The payload of "update-progress". */
export interface UpdateProgress {
	version: string;
	percent: number | null;
	downloaded: number;
	total: number | null;
	bytesPerSecond: number;
}

/** The native side's events and their payloads. */
export interface NativeEvents {
	'update-channel': string;
	'update-available': string;
	'update-downloading': string;
	'update-progress': UpdateProgress;
	'update-installing': string;
	'update-failed': string;
	/** Addresses of the program's URL scheme that a later start handed over. */
	'deep-link://new-url': string[];
}

export type NativeEventName = keyof NativeEvents;

/** The updater's events, by what they tell. */
export const UPDATE_EVENTS = {
	channel: 'update-channel',
	available: 'update-available',
	downloading: 'update-downloading',
	progress: 'update-progress',
	installing: 'update-installing',
	failed: 'update-failed'
} as const satisfies Record<string, NativeEventName>;

/** The deep-link plugin's event. */
export const DEEP_LINK_EVENT = 'deep-link://new-url' satisfies NativeEventName;

export const NATIVE_EVENTS: readonly NativeEventName[] = [
	'update-channel',
	'update-available',
	'update-downloading',
	'update-progress',
	'update-installing',
	'update-failed',
	'deep-link://new-url'
];

export interface NativeBackend {
	/** Whether the page runs inside the application's own window. */
	readonly isWindow: boolean;
	/** Starts the core on the port (`spawn_core`). */
	spawnCore(port: number): Promise<void>;
	/** How the last core ended, or null while none has ended (`core_exit_status`). */
	coreExitStatus(): Promise<CoreExitRecord | null>;
	getPermissions(): Promise<PermissionsReport>;
	requestPermission(kind: PermissionKind): Promise<PermissionState>;
	openPermissionSettings(kind: PermissionKind): Promise<void>;
	/** Hands an address to the system's handler (`open_external`); rejects with the native side's text. */
	openExternal(url: string): Promise<void>;
	/** Opens an outside address: through the system's handler, else in a new browser window. */
	openUrl(url: string): Promise<void>;
	/** The system's path dialog: the chosen path, or null when none was chosen. */
	pickPath(options: PathDialogOptions): Promise<string | null>;
	getUpdateStatus(): Promise<UpdateStatus>;
	/** The version found, or null when there is none. */
	checkForUpdate(): Promise<string | null>;
	installUpdate(): Promise<void>;
	/** The packaged application's version. */
	appVersion(): Promise<string>;
	/** Calls the handler with each payload of the event; resolves once the handler stands. */
	listen<E extends NativeEventName>(event: E, handler: (payload: NativeEvents[E]) => void): Promise<Unlisten>;
}
