import { openInBrowser } from '$lib/kit/utils/links';
import { invoke, isNativeShell } from './index';

/** Asks the native side to open an address in the system's handler; rejects with the command's error text. */
export async function openExternal(url: string): Promise<void> {
	await invoke('open_external', { url });
}

/** Opens an outside address: in the native window through the system's handler, else in a new browser window. */
export async function openUrl(url: string): Promise<void> {
	if (isNativeShell()) {
		try {
			await openExternal(url);
			return;
		} catch (error) {
			console.error('open_external failed:', error);
		}
	}
	openInBrowser(url);
}
