import { invoke, isNativeShell } from '$lib/platform/native';

export type PermissionState = 'granted' | 'denied' | 'not_determined';
export type PermissionKind = 'microphone' | 'accessibility' | 'screen_recording';

export interface PermissionsReport {
	platform_supported: boolean;
	microphone: PermissionState | string;
	accessibility: PermissionState | string;
	screen_recording: PermissionState | string;
}

export const PERMISSION_KINDS: readonly PermissionKind[] = ['microphone', 'accessibility', 'screen_recording'];

/** What a page without a native side is told: no gates, everything granted (as on Windows). */
export const DEFAULT_PERMISSIONS_REPORT: Readonly<PermissionsReport> = Object.freeze({
	platform_supported: false,
	microphone: 'granted',
	accessibility: 'granted',
	screen_recording: 'granted'
});

export async function getPermissions(): Promise<PermissionsReport> {
	if (!isNativeShell()) return { ...DEFAULT_PERMISSIONS_REPORT };
	return invoke<PermissionsReport>('get_permissions');
}

export function requestPermission(kind: PermissionKind): Promise<PermissionState> {
	return invoke<PermissionState>('request_permission', { kind });
}

export async function openPermissionSettings(kind: PermissionKind): Promise<void> {
	await invoke('open_permission_settings', { kind });
}

/** Screen recording is optional: only the microphone and accessibility block. */
export function requiredPermissionsGranted(report: PermissionsReport): boolean {
	return report.microphone === 'granted' && report.accessibility === 'granted';
}
