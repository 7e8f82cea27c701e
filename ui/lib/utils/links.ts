import { openUrl } from './external';

export interface LinkOptions {
	/** Given the link's address as written; true means the link is handled and nothing else happens. */
	onlink?: (href: string) => boolean | void;
	/** Also take over links to this page's own origin (Markdown does; HTML messages leave them to the router). */
	all?: boolean;
}

function anchorOf(event: MouseEvent, root: HTMLElement): HTMLAnchorElement | null {
	const target = event.target as Element | null;
	const anchor = target?.closest?.('a[href]') as HTMLAnchorElement | null;
	return anchor && root.contains(anchor) ? anchor : null;
}

/** Action: clicks on links inside the element open through openUrl instead of navigating the web view. */
export function interceptLinks(node: HTMLElement, options: LinkOptions = {}) {
	let current = options;
	const onclick = (event: MouseEvent) => {
		const anchor = anchorOf(event, node);
		if (!anchor) return;
		if (!current.all && anchor.origin === window.location.origin) return;
		event.preventDefault();
		if (current.onlink?.(anchor.getAttribute('href') ?? '') === true) return;
		void openUrl(anchor.href);
	};
	node.addEventListener('click', onclick);
	return {
		update(next: LinkOptions = {}) {
			current = next;
		},
		destroy() {
			node.removeEventListener('click', onclick);
		}
	};
}
