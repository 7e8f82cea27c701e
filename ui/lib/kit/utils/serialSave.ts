import { writable, type Readable } from 'svelte/store';

/**
 * The writes of one record that the core keeps whole, in line. Overlapping whole posts could reach the core out
 * of order and let an older state win, so one request is in flight at a time, and calls made meanwhile share one
 * waiting request that reads the record only when it is sent: the newest state always arrives last.
 */
export interface SerialSave<T> {
	/**
	 * Sends now, or joins the one waiting request. Ends when a request sent after this call has ended, with its
	 * answer or its error.
	 */
	save(): Promise<T>;
	/** Another write of the same record, in line: after everything asked for before it, before what comes later. */
	run<R>(task: () => Promise<R>): Promise<R>;
	/** Ends once nothing is in flight or waiting; for callers that let the core act on what was stored. */
	whenSettled(): Promise<void>;
	/** True while something is in flight or waiting (for saving indicators). */
	readonly busy: Readable<boolean>;
}

interface Job {
	isSave: boolean;
	start(): void;
	promise: Promise<unknown>;
}

export function serialSave<T>(send: () => Promise<T>): SerialSave<T> {
	const busy = writable(false);
	const waiting: Job[] = [];
	let active = false;
	let onSettled: (() => void)[] = [];

	function next(): void {
		const job = waiting.shift();
		if (job) {
			job.start();
			return;
		}
		active = false;
		busy.set(false);
		const settled = onSettled;
		onSettled = [];
		settled.forEach((resolve) => resolve());
	}

	function enqueue<R>(isSave: boolean, work: () => Promise<R>): Promise<R> {
		let start!: () => void;
		const promise = new Promise<R>((resolve, reject) => {
			start = () => {
				let running: Promise<R>;
				try {
					running = Promise.resolve(work());
				} catch (error) {
					running = Promise.reject(error);
				}
				// The next request starts before the callers of this one go on.
				running.then(next, next);
				running.then(resolve, reject);
			};
		});
		if (active) {
			waiting.push({ isSave, start, promise });
		} else {
			active = true;
			busy.set(true);
			start();
		}
		return promise;
	}

	return {
		save() {
			const last = waiting.at(-1);
			if (last?.isSave) return last.promise as Promise<T>;
			return enqueue(true, send);
		},
		run: (task) => enqueue(false, task),
		whenSettled: () => (active ? new Promise<void>((resolve) => onSettled.push(resolve)) : Promise.resolve()),
		busy: { subscribe: busy.subscribe }
	};
}
