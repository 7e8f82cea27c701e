// Saves of one Corvane's configuration go out one at a time: the core replaces the configuration whole, so two
// saves in flight could land in either order and the older one would win.
import { ConfigService } from '$lib/platform/core';
import type { ConfigDir, CorvaneConfig, CorvaneConfigFile } from '$lib/platform/core/records/configuration';

export interface QueueOptions {
	/** Joins a save of the same key that waits for its turn instead of queueing another one behind it. */
	coalesce?: boolean;
}

interface Waiting {
	promise: Promise<unknown>;
	coalesce: boolean;
}

/**
 * Tasks of one key run one after the other, each started only when the one before it has settled (a failure does
 * not stop the next); with nothing before it a task starts at once. A task builds what it sends when it starts, so
 * it sends the state as it is then.
 */
export function createSaveQueue() {
	const tails = new Map<string, Promise<void>>();
	const waiting = new Map<string, Waiting>();

	function run<T>(key: string, task: () => PromiseLike<T> | T, options: QueueOptions = {}): Promise<T> {
		const joinable = waiting.get(key);
		if (options.coalesce && joinable?.coalesce) return joinable.promise as Promise<T>;
		const before = tails.get(key);
		let promise: Promise<T>;
		if (before) {
			const entry: Waiting = { promise: Promise.resolve(), coalesce: Boolean(options.coalesce) };
			promise = before.then(() => {
				if (waiting.get(key) === entry) waiting.delete(key);
				return task();
			});
			entry.promise = promise;
			waiting.set(key, entry);
		} else {
			// Nothing of the key on its way: the task starts at once, in the caller's turn.
			promise = new Promise<T>((resolve) => resolve(task()));
		}
		const tail = promise.then(
			() => {},
			() => {}
		);
		tails.set(key, tail);
		void tail.then(() => {
			if (tails.get(key) === tail) tails.delete(key);
		});
		return promise;
	}

	/** Resolves once nothing of the key (or of any key) is in flight or waiting. */
	async function whenSettled(key?: string): Promise<void> {
		for (;;) {
			const open = key === undefined ? [...tails.values()] : [tails.get(key)].filter(Boolean);
			if (open.length === 0) return;
			await Promise.all(open);
		}
	}

	const busy = (key: string) => tails.has(key);

	return { run, whenSettled, busy };
}

export type SaveQueue = ReturnType<typeof createSaveQueue>;

/** The page's one queue of Corvane saves. */
export const corvaneSaves = createSaveQueue();

export const corvaneSaveKey = (configDir: ConfigDir, file: CorvaneConfigFile) => `${configDir.name}\n${file.file}`;

export interface CorvaneSave extends QueueOptions {
	configDir: ConfigDir;
	corvaneFile: CorvaneConfigFile;
	/** Read when the save's turn comes. */
	config: () => CorvaneConfig;
	silent?: boolean;
}

/** Queues a `saveCorvaneConfig` of one Corvane behind the saves of it already on their way. */
export function saveCorvaneConfig(save: CorvaneSave, queue: SaveQueue = corvaneSaves): Promise<unknown> {
	return queue.run(
		corvaneSaveKey(save.configDir, save.corvaneFile),
		() =>
			ConfigService.saveCorvaneConfig({
				silent: save.silent ?? false,
				requestBody: { config_dir: save.configDir, corvane_file: save.corvaneFile, corvane_config: save.config() }
			}),
		{ coalesce: save.coalesce }
	);
}
