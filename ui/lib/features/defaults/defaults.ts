// The defaults every Corvane inherits: their load, and their saves one at a time with the core validating each.
import { serialSave } from '$lib/kit/utils/serialSave';
import { ConfigService, SettingsService } from '$lib/platform/core';
import type { DefaultsConfig } from '$lib/platform/core/records/configuration';
import type { Settings } from '$lib/platform/core/records/settings';

export interface DefaultsData {
	defaultsConfig: DefaultsConfig;
	settings: Settings;
}

export async function defaultsLoad(parent: () => Promise<unknown>): Promise<DefaultsData> {
	await parent();
	const defaultsConfig = await ConfigService.getDefaultsConfig();
	const settings = await SettingsService.getSettings();
	return { defaultsConfig, settings };
}

/** The placeholders a system prompt should keep; the core fills them in. */
export const missingPlaceholders = (prompt: string | undefined) =>
	!(prompt ?? '').includes('{backstory}') || !(prompt ?? '').includes('{skills}');

/**
 * Whole-object saves of the defaults: one in flight, changes made meanwhile sent once with the object as it is
 * then. The client would skip the core's checks by default; the defaults are always checked.
 */
export function defaultsWriter(
	defaults: () => DefaultsConfig,
	send: typeof ConfigService.saveDefaultsConfig = (options) => ConfigService.saveDefaultsConfig(options)
) {
	return serialSave(() => send({ silent: true, skipConfigValidation: false, requestBody: defaults() }));
}
