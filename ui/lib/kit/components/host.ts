import { getContext, setContext } from 'svelte';
import { openInBrowser } from '../utils/links';

export type FileFilter = { name: string; extensions: string[] };

export interface PathDialogOptions {
	directory: boolean;
	multiple: false;
	defaultPath?: string;
	filters?: FileFilter[];
}

/** What the kit's components need of the program around them; the composition root provides it. */
export interface KitHost {
	/** Opens an address outside the program (links in rendered text, buttons to the website). */
	openUrl(url: string): Promise<void> | void;
	/** The system's path dialog: the chosen path, or null when the user cancelled. Absent where there is none. */
	pickPath?(options: PathDialogOptions): Promise<string | null>;
	/** Images in the product's own Markdown texts must start with this address; empty allows none. */
	ownImagePrefix: string;
}

/** Without a host the kit behaves as in a plain browser page. */
export const browserHost: KitHost = { openUrl: openInBrowser, ownImagePrefix: '' };

const KEY = Symbol('kit-host');

export function provideKitHost(host: KitHost): void {
	setContext(KEY, host);
}

export function kitHost(): KitHost {
	return getContext<KitHost | undefined>(KEY) ?? browserHost;
}

/** The context under which the host is found, for code that mounts kit components by itself (tests, pages). */
export function kitHostContext(host: KitHost): Map<symbol, KitHost> {
	return new Map([[KEY, host]]);
}
