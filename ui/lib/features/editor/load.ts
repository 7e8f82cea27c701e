import { redirect } from '@sveltejs/kit';
import { configPath, type ConfigLayoutData } from '$lib/features/workspace';
import type { EditorData } from './context';

/**
 * The editor's data from the configuration layout's. A name with no live Corvane goes back to the configuration
 * rather than opening an editor on nothing.
 */
export async function editorLoad(
	parent: () => Promise<ConfigLayoutData>,
	configName: string,
	name: string
): Promise<EditorData> {
	const data = await parent();
	const corvaneConfig = data.config.corvanes?.[name];
	const corvaneConfigFile = data.corvaneConfigFiles.find((file) => file.name === name);
	if (!corvaneConfig || !corvaneConfigFile) redirect(307, configPath(configName));
	return {
		corvaneConfig,
		corvaneConfigFile,
		corvanesConfigFiles: data.corvaneConfigFiles,
		config: data.config,
		settings: data.settings
	};
}
