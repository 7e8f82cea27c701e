import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { modalStore, toastStore } from '$lib/kit/overlays';
import { browserBackend, nativeContext, type NativeBackend } from '$lib/platform/native';
import { fakeBridge, type Answer } from '$lib/platform/native/fakeBridge.testing';
import AboutPanel from './AboutPanel.svelte';
import ChangelogPanel from './ChangelogPanel.svelte';
import { updateAvailable, updateChannel, updateStatus, updateProgress } from './state';

const core = vi.hoisted(() => ({ isDev: false, debugMode: false }));
vi.mock('$lib/platform/core', async (original) => ({
	...(await original<typeof import('$lib/platform/core')>()),
	SystemService: { getSystemInfo: async () => ({ os: 'Linux', core: { version: '3.2.15', is_dev: core.isDev } }) },
	SettingsService: { getSettings: async () => ({ debug_mode: core.debugMode }) }
}));
const changelog = vi.hoisted(() => ({ entries: [] as { version: string; title: string }[], limits: [] as number[] }));
vi.mock('./notes', () => ({
	loadChangelog: async (limit: number) => {
		changelog.limits.push(limit);
		return changelog.entries;
	}
}));

function inWindow(answers: Record<string, Answer> = {}) {
	const fake = fakeBridge({ 'plugin:app|version': () => '3.3.1', ...answers });
	return { fake, context: nativeContext(fake.backend) };
}
const inBrowser = () => ({ context: nativeContext(browserBackend() as NativeBackend) });
const text = (selector: string) => document.querySelector(selector)?.textContent?.trim();

afterEach(() => {
	cleanup();
	modalStore.clear();
	toastStore.clear();
	Object.assign(core, { isDev: false, debugMode: false });
	for (const store of [updateAvailable, updateChannel, updateStatus, updateProgress]) store.set(null);
});

describe('AboutPanel', () => {
	it('in a plain browser: the bundled version, no channel, no update box', async () => {
		render(AboutPanel, inBrowser());
		await waitFor(() => expect(text('[data-about-version]')).toBe('Version 3.2.15'));
		expect([document.querySelector('[data-about-channel]'), document.querySelector('[data-about-update]')]).toEqual([
			null,
			null
		]);
	});

	it('in the window: the native version and channel; a development core means "unstable"', async () => {
		updateChannel.set('production');
		render(AboutPanel, { context: inWindow().context });
		await waitFor(() => expect(text('[data-about-version]')).toBe('Version 3.3.1'));
		expect(text('[data-about-channel]')).toBe('production');
		expect(document.querySelector('[data-intent="success"]')).not.toBeNull();
		cleanup();
		updateChannel.set(null);
		core.isDev = true;
		render(AboutPanel, inBrowser());
		await waitFor(() => expect(text('[data-about-channel]')).toBe('unstable'));
		expect(screen.getByRole('button', { name: 'All dev builds' })).toBeTruthy();
	});

	it.each([
		['nothing newer', () => null, { message: 'You are up to date!', type: 'success' }],
		['a version: no word', () => '3.3.0', null],
		[
			'a failure: the native text',
			() => Promise.reject('no route to host'),
			{ message: 'Update failed: no route to host', type: 'error' }
		]
	])('Check for updates, %s', async (_name, answer, toast) => {
		render(AboutPanel, { context: inWindow({ check_for_update: answer }).context });
		await fireEvent.click(await screen.findByRole('button', { name: 'Check for updates' }));
		await waitFor(() =>
			expect(screen.getByRole('button', { name: 'Check for updates' }).hasAttribute('disabled')).toBe(false)
		);
		expect(get(toastStore).map(({ message, type }) => ({ message, type }))).toEqual(toast ? [toast] : []);
	});

	it('offers an available update, then shows the install progress in place of the button', async () => {
		const { fake, context } = inWindow({ install_update: () => new Promise(() => {}) });
		updateAvailable.set('3.4.0');
		render(AboutPanel, { context });
		expect(await screen.findByText('Version 3.4.0 is available!')).toBeTruthy();
		await fireEvent.click(screen.getByRole('button', { name: 'Download & install' }));
		expect(fake.calls.map((c) => c.cmd)).toContain('install_update');
		await waitFor(() => expect(text('[data-about-update]')).toContain('Downloading v3.4.0...'));
		expect(screen.queryByRole('button', { name: 'Download & install' })).toBeNull();
	});

	it('an in-app link closes the modal; the debug line only in debug mode', async () => {
		modalStore.trigger({ type: 'component', component: { ref: AboutPanel } });
		core.debugMode = true;
		render(AboutPanel, inBrowser());
		await waitFor(() => expect(document.querySelector('[data-about-debug]')).not.toBeNull());
		const link = screen.getByRole('link', { name: 'Privacy' });
		link.addEventListener('click', (event) => event.preventDefault());
		await fireEvent.click(link);
		expect(get(modalStore)).toEqual([]);
	});
});

describe('ChangelogPanel', () => {
	it('loads 20 entries and starts at the running version, paging older and newer', async () => {
		changelog.entries = ['3.4.0', '3.3.1', '3.3.0'].map((version) => ({ version, title: `Release ${version}` }));
		render(ChangelogPanel, { context: inWindow().context });
		await waitFor(() => expect(text('[data-release-card] h2')).toContain('Release 3.3.1'));
		expect([changelog.limits, text('[data-kicker]')]).toEqual([[20], "What's new in Corvane IX"]);
		await fireEvent.click(screen.getByRole('button', { name: 'Newer version' }));
		expect(text('[data-kicker]')).toBe('Coming with the update');
		await fireEvent.click(screen.getByRole('button', { name: 'Older version' }));
		await fireEvent.click(screen.getByRole('button', { name: 'Older version' }));
		expect(text('[data-kicker]')).toBe('Earlier in Corvane IX');
		expect(screen.getByRole('button', { name: 'See all changes' })).toBeTruthy();
	});
});
