import { ConfigService, SettingsService } from '$lib/platform/core';
import type { CorvaneConfigFile, CorvanesConfig } from '$lib/platform/core/records/configuration';
import type { Settings } from '$lib/platform/core/records/settings';

export interface ConfigLayoutData {
	settings: Settings;
	config: CorvanesConfig;
	corvaneConfigFiles: CorvaneConfigFile[];
}

/** The configuration layout's load: after the app layout's data, the configuration, its live Corvane files and the settings. */
export async function configLoad(parent: () => Promise<unknown>, configName: string): Promise<ConfigLayoutData> {
	await parent();
	const { config } = await ConfigService.getConfig({ configName });
	const files = await ConfigService.getCorvanesConfigFiles({ configName });
	const settings = await SettingsService.getSettings();
	return { settings, config, corvaneConfigFiles: files.filter((file) => !file.is_deleted) };
}
