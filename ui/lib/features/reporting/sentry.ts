// The crash-report service's browser SDK, loaded only when crash reporting starts.
import type { BrowserOptions, getDefaultIntegrations } from '@sentry/svelte';
import type { CrashReportSdk, CrashReportSetup } from './crashReporting';

export type Integration = ReturnType<typeof getDefaultIntegrations>[number];

/** Default integrations left out: session tracking, and the default breadcrumbs (which would record console lines). */
const LEFT_OUT = new Set(['BrowserSession', 'Breadcrumbs', 'Console']);

/** The SDK's options for a setup; `breadcrumbs` is the SDK's breadcrumbs integration. */
export function sentryOptions(
	setup: CrashReportSetup,
	breadcrumbs: (options: Record<string, boolean>) => Integration
): BrowserOptions {
	return {
		dsn: setup.dsn,
		release: setup.release,
		environment: 'production',
		// No personal data unless the UI hands it over itself (the account's id).
		dataCollection: {
			userInfo: false,
			cookies: false,
			httpHeaders: false,
			httpBodies: [],
			urlQueryParams: false,
			stackFrameVariables: false
		},
		// A "Failed to fetch" stays the browser's text for the UI's own handlers.
		enhanceFetchErrorMessages: 'report-only',
		tracesSampleRate: 0,
		integrations: (defaults: Integration[]) => [
			...defaults.filter((integration) => !LEFT_OUT.has(integration.name)),
			breadcrumbs({ console: false, dom: true, history: true, fetch: true, xhr: true, sentry: true })
		],
		// A substring of the message, as the SDK matches strings.
		ignoreErrors: ['Network Error'],
		beforeBreadcrumb: (breadcrumb) => setup.beforeBreadcrumb(breadcrumb),
		beforeSend: (event) => setup.beforeSend(event as never) as typeof event | null
	};
}

export async function loadSentry(): Promise<CrashReportSdk> {
	const Sentry = await import('@sentry/svelte');
	return {
		init: (setup) => {
			Sentry.init(sentryOptions(setup, Sentry.breadcrumbsIntegration));
		},
		setTag: (key, value) => Sentry.setTag(key, value),
		setUser: (user) => Sentry.setUser(user)
	};
}
