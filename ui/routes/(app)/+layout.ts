import { ConfigService, CoreService, SecretsService, SettingsService, SystemService } from '$lib/core';
import { appLoad } from '$lib/start/appLoad';
import { cloudBaseUrl, initErrorReporting, sendUsageEvent, startUsageEvents } from '$lib/start/session';
import type { LayoutLoad } from './$types';

export const load: LayoutLoad = ({ parent }) =>
	appLoad(
		parent,
		{
			getConfigDirs: () => ConfigService.getConfigDirs(),
			getSystemInfo: () => SystemService.getSystemInfo(),
			getSecrets: () => SecretsService.getSecrets(),
			getSettings: () => SettingsService.getSettings(),
			getDefaultsConfig: () => ConfigService.getDefaultsConfig(),
			getMicStatus: () => CoreService.getMicStatus()
		},
		{
			setCloudBaseUrl: (url) => cloudBaseUrl.set(url),
			startUsageEvents,
			sendUsageEvent,
			initErrorReporting
		}
	);
