// Previews in flight, each under its own key (a voice id; one key for a lone button): a key runs at most one
// request; Stop cancels it and asks the core to stop speaking.
import { SvelteMap } from 'svelte/reactivity';
import { CoreService, type CancellablePromise } from '$lib/platform/core';

type Request = CancellablePromise<unknown>;

function cancel(request: Request | undefined): void {
	try {
		request?.cancel();
	} catch {
		// already over
	}
}

export class PreviewRuns {
	#running = new SvelteMap<string, Request>();

	playing(key: string): boolean {
		return this.#running.has(key);
	}

	/** Sends the request and waits until it ends; a failing or stopped preview just ends. */
	async play(key: string, send: () => Request | null): Promise<void> {
		const request = send();
		if (!request) return;
		this.#running.set(key, request);
		try {
			await request;
		} catch {
			// swallowed: the button goes back to idle
		} finally {
			if (this.#running.get(key) === request) this.#running.delete(key);
		}
	}

	stop(key: string): void {
		const request = this.#running.get(key);
		this.#running.delete(key);
		cancel(request);
		CoreService.stopPlayback().catch(() => {});
	}

	/** Cancels the previews whose buttons went away (all of them without `kept`); the core is not told. */
	drop(kept?: (key: string) => boolean): void {
		for (const [key, request] of [...this.#running]) {
			if (kept?.(key)) continue;
			this.#running.delete(key);
			cancel(request);
		}
	}
}
