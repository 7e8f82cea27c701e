import { invoke, isNativeShell } from '$lib/native';

/** Asks the native side to open an address in the system's handler; rejects with the command's error text. */
export async function openExternal(url: string): Promise<void> {
	await invoke('open_external', { url });
}

// Only addresses that leave the page for a browser or a mail/phone handler; anything else (script or data
// addresses, for instance) is never opened in a new window that would share the page's origin.
const OPENABLE = new Set(['http:', 'https:', 'mailto:', 'tel:']);

function openInBrowser(url: string): void {
	let parsed: URL;
	try {
		parsed = new URL(url, window.location.href);
	} catch {
		console.warn('Not opening an address that is no URL:', url);
		return;
	}
	if (!OPENABLE.has(parsed.protocol)) {
		console.warn('Not opening an address of scheme', parsed.protocol);
		return;
	}
	window.open(parsed.href, '_blank', 'noopener,noreferrer');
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
