// The page's crash reporting, wired to the core, the native side and the shared stores.
import { get, writable } from 'svelte/store';
import { SystemService } from '$lib/platform/core';
import { nativeBackend } from '$lib/platform/native';
import { publicSettings } from '$lib/platform/publicSettings';
import { disableUserAnalytics, secrets } from '$lib/features/settings';
import { installCrashReportUserHook } from '$lib/features/session';
import { updateChannel } from '$lib/features/updates';
import { createErrorReporting } from './crashReporting';
import { loadSentry } from './sentry';

/** True while crash reports are to be sent; the core keeps the choice. */
export const errorReportingEnabled = writable(false);

const reporting = createErrorReporting({
	core: {
		getErrorReporting: () => SystemService.getErrorReporting(),
		setErrorReporting: (enabled) => SystemService.setErrorReporting({ enabled }),
		setErrorReportingChannel: (channel) => SystemService.setErrorReportingChannel({ channel })
	},
	loadSdk: loadSentry,
	dsn: publicSettings().sentryDsn,
	appVersion: () => nativeBackend().appVersion(),
	analyticsDisabled: () => get(disableUserAnalytics),
	secrets: () => Object.values(get(secrets) ?? {}),
	channel: updateChannel,
	enabled: errorReportingEnabled
});

installCrashReportUserHook(reporting.setCrashReportUser);

export const { initErrorReporting, setErrorReportingEnabled, startCrashReporting, followUpdateChannel } = reporting;
