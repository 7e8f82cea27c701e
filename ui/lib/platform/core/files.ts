import type { CorvaneConfigFile, CorvanesConfig, CorvaneConfig } from './records/configuration';

/** The file record a caller sends when it knows only the Corvane's name. */
export function corvaneFileFor(name: string): CorvaneConfigFile {
	return { file: `${name}.yaml`, name, is_deleted: false, avatar: '' };
}

/** The Corvanes of a configuration that the UI shows: those with a file that is not deleted. */
export function visibleCorvanes(
	config: CorvanesConfig,
	files: readonly CorvaneConfigFile[]
): [string, CorvaneConfig][] {
	const live = new Set(files.filter((f) => !f.is_deleted).map((f) => f.name));
	return Object.entries(config.corvanes ?? {}).filter(([name]) => live.has(name));
}
