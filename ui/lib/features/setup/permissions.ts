import type { PermissionKind, PermissionsReport } from '$lib/platform/native';

export type { PermissionKind, PermissionState, PermissionsReport } from '$lib/platform/native';

export const PERMISSION_KINDS: readonly PermissionKind[] = ['microphone', 'accessibility', 'screen_recording'];

/** Screen recording is optional: only the microphone and accessibility block. */
export function requiredPermissionsGranted(report: PermissionsReport): boolean {
	return report.microphone === 'granted' && report.accessibility === 'granted';
}
