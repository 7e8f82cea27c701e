import { derived, writable } from 'svelte/store';
import { liveApiBaseUrl, publicSettings } from '$lib/platform/publicSettings';

export const signedIn = writable<boolean>(false);
/** Whether the signed-in account accepted the current terms; not reset at sign-out. */
export const hasAcceptedTerms = writable<boolean>(true);
export const accountName = writable<string>('');
export const userAvatar = writable<string>('');
/** True from the moment an account record is applied until sign-out: the core is then told the account. */
export const hasAccountRecord = writable<boolean>(false);
/** The cloud tier's `corvane_pro.base_url` from the core's settings. */
export const cloudBaseUrl = writable<string>('');

function hostOf(value: string): string {
	try {
		const host = new URL(value).host;
		return host || value;
	} catch {
		return value;
	}
}

/** The hosts of the web API addresses in use that are not the live one, joined for the frame's warning tag. */
export function backendLabel(cloud: string, buildApi: string, live = liveApiBaseUrl): string {
	const hosts: string[] = [];
	for (const value of [cloud, buildApi]) {
		if (!value || value.replace(/\/$/, '') === live) continue;
		const host = hostOf(value);
		if (!hosts.includes(host)) hosts.push(host);
	}
	return hosts.join(' · ');
}

export const devBackendLabel = derived(cloudBaseUrl, (cloud) => backendLabel(cloud, publicSettings().apiBaseUrl));
