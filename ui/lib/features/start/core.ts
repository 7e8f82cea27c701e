import {
	ConfigService,
	CoreApiConfig,
	CoreService,
	MainService,
	SecretsService,
	SettingsService
} from '$lib/platform/core';
import type { StartCore } from './startPage';

/** Points every later core call at another core. */
export function setCoreBase(base: string): void {
	CoreApiConfig.BASE = base;
}

export const startCore: StartCore = {
	ping: () => MainService.ping(),
	getStartupErrors: () => CoreService.getStartupErrors(),
	getSecrets: () => SecretsService.getSecrets(),
	postSecrets: (requestBody) => SecretsService.postSecrets({ requestBody }),
	getSettings: () => SettingsService.getSettings(),
	saveSettings: (requestBody) => SettingsService.saveSettings({ requestBody }),
	getConfigDirs: () => ConfigService.getConfigDirs()
};
