// The one place the frame reaches the sign-in session. Until the session service is part of this build it answers
// "nobody signed in" and offers no login screen, so the sign-in gate stays open.
import type { Component } from 'svelte';
import { get, writable } from 'svelte/store';
import type { ClientSession } from '$lib/connection';

export const signedIn = writable<boolean>(false);
export const accountName = writable<string>('');
export const hasAccountRecord = writable<boolean>(false);

export async function initializeSession(): Promise<boolean> {
	return false;
}

export async function hasSession(): Promise<boolean> {
	return false;
}

export const LoginScreen: Component<{ onSignedIn?: () => void }> | null = null;

/** What the connection code needs to announce the account to the core. */
export const clientSession: ClientSession = {
	hasAccountRecord: () => get(hasAccountRecord),
	accountName: () => get(accountName)
};

// Usage events, crash reporting and the cloud tier's address belong to the account side; until its services are
// part of this build these do nothing.
export const cloudBaseUrl = writable<string>('');
export function startUsageEvents(_options: Record<string, unknown>): void {}
export function sendUsageEvent(_name: string, _props: Record<string, unknown>): void {}
export async function initErrorReporting(): Promise<void> {}
export async function checkReleaseNotes(): Promise<void> {}
