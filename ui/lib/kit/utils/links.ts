export interface LinkOptions {
	/** Opens a clicked link's address outside the page. */
	open: (url: string) => unknown;
	/** Given the link's address as written; true means the link is handled and nothing else happens. */
	onlink?: (href: string) => boolean | void;
	/** Also take over links to this page's own origin (Markdown does; HTML messages leave them to the router). */
	all?: boolean;
}

// The one rule for what may leave the program, byte for byte and case-sensitive as the native side has it: a
// browser or mail handler, never a script, data or file address that would run with the page's rights.
const OUTSIDE_PREFIXES = ['https://', 'http://', 'mailto:'] as const;

export function isOutsideAddress(url: string): boolean {
	return OUTSIDE_PREFIXES.some((prefix) => url.startsWith(prefix));
}

/** Opens an outside address in a new browser window without opener and referrer; anything else is refused. */
export function openInBrowser(url: string): void {
	if (!isOutsideAddress(url)) {
		console.warn('Not opening an address outside the allowed schemes');
		return;
	}
	window.open(url, '_blank', 'noopener,noreferrer');
}

function anchorOf(event: MouseEvent, root: HTMLElement): HTMLAnchorElement | null {
	const target = event.target as Element | null;
	const anchor = target?.closest?.('a[href]') as HTMLAnchorElement | null;
	return anchor && root.contains(anchor) ? anchor : null;
}

/** Action: clicks on links inside the element open through `open` instead of navigating the web view. */
export function interceptLinks(node: HTMLElement, options: LinkOptions) {
	let current = options;
	const onclick = (event: MouseEvent) => {
		const anchor = anchorOf(event, node);
		if (!anchor) return;
		if (!current.all && anchor.origin === window.location.origin) return;
		event.preventDefault();
		if (current.onlink?.(anchor.getAttribute('href') ?? '') === true) return;
		void current.open(anchor.href);
	};
	node.addEventListener('click', onclick);
	return {
		update(next: LinkOptions) {
			current = next;
		},
		destroy() {
			node.removeEventListener('click', onclick);
		}
	};
}
