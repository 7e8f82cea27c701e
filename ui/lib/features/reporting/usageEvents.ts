import { init, trackEvent } from '@aptabase/web';
import { publicSettings } from '$lib/platform/publicSettings';

export interface UsageEventOptions {
	appVersion: string;
	isDebug: boolean;
	host?: string;
	apiUrl?: string;
}

export type UsageEventProps = Record<string, string | number | boolean>;

/**
 * Starts the usage-analytics SDK. A key not in the service's app-key form makes the SDK warn and stay off, and so
 * does a self-hosted key without a host; events sent before a start, or after one that stayed off, go nowhere.
 */
export function startUsageEvents(options: UsageEventOptions, appKey = publicSettings().aptabaseApiKey): void {
	init(appKey, options);
}

/** Sends one event in the background; the service takes flat texts, numbers and booleans only. */
export function sendUsageEvent(name: string, props: Record<string, unknown> = {}): void {
	const flat: UsageEventProps = {};
	for (const [key, value] of Object.entries(props)) {
		if (typeof value === 'string' || typeof value === 'number' || typeof value === 'boolean') flat[key] = value;
	}
	trackEvent(name, flat).catch((error) => console.warn(`Usage event "${name}" failed:`, error));
}
