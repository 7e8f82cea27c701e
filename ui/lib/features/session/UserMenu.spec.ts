import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';

const calls: string[] = [];
let finishSignOut: () => void = () => {};

vi.mock('$app/navigation', () => ({ goto: vi.fn(async (path: string) => void calls.push(`goto ${path}`)) }));
vi.mock('$lib/platform/native', () => ({
	useNative: () => ({ openUrl: vi.fn(async (url: string) => void calls.push(`openUrl ${url}`)) })
}));
vi.mock('$lib/platform/core', () => ({
	CoreService: { openLogsDirectory: vi.fn(async () => void calls.push('openLogsDirectory')) }
}));
vi.mock('./account', () => ({
	signOutAndReset: vi.fn(
		() =>
			new Promise<void>((resolve) => {
				calls.push('signOutAndReset');
				finishSignOut = () => {
					calls.push('signed out');
					resolve();
				};
			})
	)
}));

import { get } from 'svelte/store';
import { m } from '$lib/kit/i18n';
import { modalStore, toastStore } from '$lib/kit/overlays';
import { publicSettings } from '$lib/platform/publicSettings';
import { AboutPanel, ChangelogPanel, updateAvailable } from '$lib/features/updates';
import UserMenu from './UserMenu.svelte';
import { accountName } from './state';

afterEach(() => {
	cleanup();
	accountName.set('');
	updateAvailable.set(null);
	modalStore.clear();
	toastStore.clear();
	calls.length = 0;
});

async function openMenu() {
	accountName.set('pilot@example.test');
	render(UserMenu);
	await fireEvent.click(screen.getByRole('button', { name: /pilot@example\.test/ }));
}

describe('UserMenu', () => {
	it('shows nothing without an account name and appears once one is known', async () => {
		render(UserMenu);
		expect(document.querySelector('[data-user-menu]')).toBeNull();
		accountName.set('pilot@example.test');
		await vi.waitFor(() => expect(screen.getByRole('button', { name: /pilot@example\.test/ })).toBeTruthy());
	});

	it('signs out before it goes to the start page', async () => {
		accountName.set('pilot@example.test');
		render(UserMenu);
		await fireEvent.click(screen.getByRole('button', { name: /pilot@example\.test/ }));
		await fireEvent.click(screen.getByRole('menuitem', { name: m.logout() }));
		expect(calls).toEqual(['signOutAndReset']);
		finishSignOut();
		await vi.waitFor(() => expect(calls).toEqual(['signOutAndReset', 'signed out', 'goto /']));
		expect(screen.queryByRole('menu')).toBeNull();
	});

	it('lists its items in two groups between account and log-out', async () => {
		await openMenu();
		const values = screen.getAllByRole('menuitem').map((item) => item.dataset.value);
		expect(values).toEqual(['account', 'get-help', 'logs', 'about', 'changelog', 'logout']);
		expect(screen.getByText(m.menu_help())).toBeTruthy();
		expect(screen.getByText(m.menu_info())).toBeTruthy();
	});

	it.each([
		['account', ['goto /account']],
		['get-help', [`openUrl ${publicSettings().communityUrl}`]],
		['logs', ['openLogsDirectory']]
	])('%s', async (value, expected) => {
		await openMenu();
		await fireEvent.click(document.querySelector(`[data-value="${value}"]`)!);
		await vi.waitFor(() => expect(calls).toEqual(expected));
		expect(screen.queryByRole('menu')).toBeNull();
	});

	it('says where the logs went only after the folder opened', async () => {
		await openMenu();
		await fireEvent.click(document.querySelector('[data-value="logs"]')!);
		await vi.waitFor(() => expect(get(toastStore).map((t) => t.message)).toEqual([m.folder_opened_toast()]));
	});

	it.each([
		['about', AboutPanel],
		['changelog', ChangelogPanel]
	])('%s queues its card inline', async (value, card) => {
		await openMenu();
		await fireEvent.click(document.querySelector(`[data-value="${value}"]`)!);
		expect(get(modalStore)).toEqual([{ type: 'component', component: { ref: card } }]);
	});

	it('marks the trigger and the about item while an update is available', async () => {
		await openMenu();
		expect(document.querySelectorAll('[data-update-dot]')).toHaveLength(0);
		updateAvailable.set('4.0.0');
		await vi.waitFor(() => expect(document.querySelectorAll('[data-update-dot]')).toHaveLength(2));
		const dot = document.querySelector('button[aria-haspopup] [data-update-dot]') as HTMLElement;
		expect(dot.title).toBe(m.about_update_available({ version: '4.0.0' }));
	});
});
