// The command list's and the drawer's writes of the Corvane: in the Corvane's queue behind the editor's own saves,
// one at a time, and changes made meanwhile sent once with the object as it is by then.
import { serialSave } from '$lib/kit/utils/serialSave';
import type { ConfigDir, CorvaneConfig, CorvaneConfigFile } from '$lib/platform/core/records/configuration';
import { corvaneSaves, saveCorvaneConfig, showError, type SaveQueue } from '$lib/features/workspace';

export interface CorvaneTarget {
	configDir: ConfigDir | null;
	corvaneFile: CorvaneConfigFile;
	config: CorvaneConfig;
}

/** Saves the target's Corvane; false (after the error toast) when the core refused it. */
export function corvaneWriter(target: () => CorvaneTarget, queue: SaveQueue = corvaneSaves) {
	const lane = serialSave(async () => {
		const { configDir, corvaneFile, config } = target();
		if (!configDir) throw new Error('No configuration is loaded');
		await saveCorvaneConfig({ configDir, corvaneFile, config: () => config, silent: true }, queue);
	});
	return {
		save: () =>
			lane.save().then(
				() => true,
				(error) => {
					showError(error);
					return false;
				}
			),
		busy: lane.busy,
		whenSettled: lane.whenSettled
	};
}

export type CorvaneWriter = ReturnType<typeof corvaneWriter>;
