import { CancelError } from './errors';

export interface OnCancel {
	readonly isResolved: boolean;
	readonly isRejected: boolean;
	readonly isCancelled: boolean;
	(handler: () => void): void;
}

type Executor<T> = (
	resolve: (value: T | PromiseLike<T>) => void,
	reject: (reason?: unknown) => void,
	onCancel: OnCancel
) => void;

/** A promise that settles exactly once: resolved, rejected or cancelled; later outcomes are ignored. */
export class CancellablePromise<T> implements Promise<T> {
	#isResolved = false;
	#isRejected = false;
	#isCancelled = false;
	#cancelHandlers: (() => void)[] = [];
	#promise: Promise<T>;
	#resolve!: (value: T | PromiseLike<T>) => void;
	#reject!: (reason?: unknown) => void;

	constructor(executor: Executor<T>) {
		this.#promise = new Promise<T>((resolve, reject) => {
			this.#resolve = resolve;
			this.#reject = reject;
		});

		const onResolve = (value: T | PromiseLike<T>): void => {
			if (this.#settled) return;
			this.#isResolved = true;
			this.#resolve(value);
		};
		const onReject = (reason?: unknown): void => {
			if (this.#settled) return;
			this.#isRejected = true;
			this.#reject(reason);
		};
		const onCancel = ((handler: () => void) => {
			if (this.#settled) return;
			this.#cancelHandlers.push(handler);
		}) as OnCancel;
		Object.defineProperty(onCancel, 'isResolved', { get: () => this.#isResolved });
		Object.defineProperty(onCancel, 'isRejected', { get: () => this.#isRejected });
		Object.defineProperty(onCancel, 'isCancelled', { get: () => this.#isCancelled });

		try {
			executor(onResolve, onReject, onCancel);
		} catch (error) {
			onReject(error);
		}
	}

	get #settled(): boolean {
		return this.#isResolved || this.#isRejected || this.#isCancelled;
	}

	get [Symbol.toStringTag](): string {
		return 'Cancellable Promise';
	}

	get isCancelled(): boolean {
		return this.#isCancelled;
	}

	then<R1 = T, R2 = never>(
		onFulfilled?: ((value: T) => R1 | PromiseLike<R1>) | null,
		onRejected?: ((reason: unknown) => R2 | PromiseLike<R2>) | null
	): Promise<R1 | R2> {
		return this.#promise.then(onFulfilled, onRejected);
	}

	catch<R = never>(onRejected?: ((reason: unknown) => R | PromiseLike<R>) | null): Promise<T | R> {
		return this.#promise.catch(onRejected);
	}

	finally(onFinally?: (() => void) | null): Promise<T> {
		return this.#promise.finally(onFinally);
	}

	cancel(): void {
		if (this.#settled) return;
		this.#isCancelled = true;
		const handlers = this.#cancelHandlers;
		this.#cancelHandlers = [];
		try {
			for (const handler of handlers) handler();
		} finally {
			this.#reject(new CancelError('Request aborted'));
		}
	}
}
