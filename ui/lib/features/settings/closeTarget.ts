import type { Writable } from 'svelte/store';
import { get } from 'svelte/store';

/**
 * Where the settings page's close button leads: back to the editor the user came from (that memory is used up),
 * else to the current configuration's page.
 */
export function takeCloseTarget(
	lastEditorPath: Writable<string | null>,
	currentConfigName: string | undefined
): string {
	const last = get(lastEditorPath);
	lastEditorPath.set(null);
	return last ?? '/configs/' + encodeURIComponent(currentConfigName ?? '');
}
