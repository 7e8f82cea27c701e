import type { ModalEntry } from '$lib/kit/overlays';

export const TERMS_DELAY_MS = 250;
export const TOUR_DELAY_MS = 250;

/** How deep a view sits: the settings above the editor above everything else. */
export function routeDepth(path: string): number {
	if (path.includes('/settings')) return 2;
	if (path.includes('/edit/')) return 1;
	return 0;
}

/** The editor page (path and query) a navigation leaves for the settings page, which its close button returns to. */
export function editorLeftForSettings(from: URL | undefined, to: URL | undefined): string | null {
	if (!from || !to) return null;
	return routeDepth(from.pathname) === 1 && routeDepth(to.pathname) === 2 ? from.pathname + from.search : null;
}

/** Whether a navigation animates: only between views of different depth. */
export function animatesBetween(from: string | undefined, to: string | undefined): boolean {
	const a = from ?? '';
	const b = to ?? '';
	return a !== b && routeDepth(a) !== routeDepth(b);
}

/** Queues the terms dialog, again and again until it answers true. */
export function queueTermsDialog(trigger: (entry: ModalEntry) => void, delayMs = TERMS_DELAY_MS): () => void {
	let timer: ReturnType<typeof setTimeout> | undefined;
	const entry: ModalEntry = {
		type: 'component',
		component: 'modalAcceptTerms',
		response: (answer: unknown) => {
			if (answer !== true) schedule();
		}
	};
	const schedule = () => {
		timer = setTimeout(() => trigger(entry), delayMs);
	};
	schedule();
	return () => clearTimeout(timer);
}

export interface PendingTourDeps {
	storage: Storage | null;
	key: string;
	isMaster(): boolean;
	signedIn(): boolean;
	sessionChecked(): boolean;
	releaseNotesChecked(): Promise<unknown>;
	startTour(): void;
	delayMs?: number;
}

/** The product tour the first finished start asked for; it runs once, when the page may be shown. */
export function createPendingTour(deps: PendingTourDeps): { tryStart(): void; cancel(): void } {
	let pending = false;
	try {
		pending = deps.storage?.getItem(deps.key) === 'true';
	} catch {
		pending = false;
	}
	let timer: ReturnType<typeof setTimeout> | undefined;
	return {
		tryStart() {
			if (!pending || !deps.sessionChecked()) return;
			if (deps.isMaster() && !deps.signedIn()) return;
			pending = false;
			try {
				deps.storage?.removeItem(deps.key);
			} catch {
				// the key stays; the tour still runs once in this layout
			}
			timer = setTimeout(async () => {
				if (deps.isMaster()) await deps.releaseNotesChecked().catch(() => {});
				deps.startTour();
			}, deps.delayMs ?? TOUR_DELAY_MS);
		},
		cancel: () => clearTimeout(timer)
	};
}
