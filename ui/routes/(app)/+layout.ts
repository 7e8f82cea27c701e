import { ConfigService, CoreService, SecretsService, SettingsService, SystemService } from '$lib/platform/core';
import { appLoad } from '$lib/app/appLoad';
import { cloudBaseUrl } from '$lib/features/session';
import { initErrorReporting, sendUsageEvent, startUsageEvents } from '$lib/features/reporting';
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
