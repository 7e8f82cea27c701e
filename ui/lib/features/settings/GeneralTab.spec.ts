import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import { get, writable } from 'svelte/store';
import '$lib/kit/components/testDom';
import { toastStore } from '$lib/kit/overlays';
import { nativeContext } from '$lib/platform/native';
import { fakeBridge } from '$lib/platform/native/fakeBridge.testing';
import type { Settings, SystemInfo } from '$lib/platform/core/records/settings';
import { updateChannel } from '$lib/features/updates';
import GeneralTab from './GeneralTab.svelte';

afterEach(() => {
	cleanup();
	toastStore.clear();
});

const settings = () =>
	({ spoken_language: 'en', other_language: null, debug_mode: false, show_token_count: false }) as unknown as Settings;
const system = (os: string, hud = true) => ({ os, core: { hud_supported: hud } }) as unknown as SystemInfo;

function nativeWindow(report: Record<string, string | boolean>) {
	const fake = fakeBridge({ get_permissions: () => ({ ...report }) });
	return { context: nativeContext(fake.backend), calls: fake.calls };
}

const flip = (name: string) =>
	fireEvent.click(document.querySelector(`:has(> input[name="${name}"]) [data-part="control"]`) as Element);

describe('GeneralTab', () => {
	it('on Windows shows the game-mode note and reads no permissions; a switch changes its field, then saves', async () => {
		const { context, calls } = nativeWindow({ platform_supported: true, microphone: 'denied' });
		const shared = settings();
		const onsave = vi.fn();
		render(GeneralTab, { props: { settings: shared, system: system('Windows'), onsave }, context });
		expect(document.querySelector('[data-windows-note]')).not.toBeNull();
		await flip('debug_mode');
		await waitFor(() => expect(onsave).toHaveBeenCalledTimes(1));
		expect(shared.debug_mode).toBe(true);
		expect(calls.map((call) => call.cmd)).not.toContain('get_permissions');
	});

	it.each([
		['every permission granted', 'granted', false],
		['accessibility missing', 'denied', true]
	])('on macOS with %s shows the permissions card (%s)', async (_name, accessibility, shown) => {
		const { context } = nativeWindow({
			platform_supported: true,
			microphone: 'granted',
			accessibility,
			screen_recording: 'granted'
		});
		render(GeneralTab, { props: { settings: settings(), system: system('Darwin') }, context });
		await new Promise((resolve) => setTimeout(resolve, 20));
		expect(document.querySelector('[data-windows-note]')).toBeNull();
		expect(document.querySelector('[data-permission="microphone"]') !== null).toBe(shown);
	});

	it('puts the crash-report switch back and shows why when the change is refused', async () => {
		const { context } = nativeWindow({ platform_supported: false });
		updateChannel.set('unstable');
		const preferences = {
			showReleaseNotes: writable(true),
			errorReportingEnabled: writable(false),
			setErrorReportingEnabled: vi.fn(async () => Promise.reject(new Error('core is away')))
		};
		render(GeneralTab, { props: { settings: settings(), system: system('Linux'), preferences }, context });
		const input = () => document.querySelector('input[name="errorReporting"]') as HTMLInputElement;
		expect(document.querySelector('[data-section-card] header')?.textContent).toContain('unstable');
		await flip('errorReporting');
		await waitFor(() => expect(get(toastStore).at(-1)?.message).toBe('core is away'));
		expect(preferences.setErrorReportingEnabled).toHaveBeenCalledWith(true);
		await waitFor(() => expect(input().checked).toBe(false));
		await flip('showReleaseNotes');
		expect(get(preferences.showReleaseNotes)).toBe(false);
	});
});
