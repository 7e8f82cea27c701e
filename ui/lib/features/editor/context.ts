import type { Readable } from 'svelte/store';
import type { ConfigDir, CorvaneConfig, CorvaneConfigFile, CorvanesConfig } from '$lib/platform/core';
import type { Settings } from '$lib/platform/core/records/settings';
import type { ReportChange, SaveFlags } from './save';

/** What the editor page hands its sections: the objects it edits in place and how to save them. */
export interface EditorContext {
	config: CorvaneConfig;
	file: CorvaneConfigFile;
	files: CorvaneConfigFile[];
	parentConfig: CorvanesConfig;
	settings: Settings;
	configName: string;
	configDir: ConfigDir | null;
	report: ReportChange;
	save(flags: Partial<SaveFlags>): Promise<boolean>;
	saving: Readable<boolean>;
	/** Usage events of the product's analytics. */
	track(name: string, props: Record<string, unknown>): void;
}

/** The page data of the editor. */
export interface EditorData {
	corvaneConfig: CorvaneConfig;
	corvaneConfigFile: CorvaneConfigFile;
	corvanesConfigFiles: CorvaneConfigFile[];
	config: CorvanesConfig;
	settings: Settings;
}
