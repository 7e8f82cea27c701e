import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';

const calls: string[] = [];
let finishSignOut: () => void = () => {};

vi.mock('$app/navigation', () => ({ goto: vi.fn(async (path: string) => void calls.push(`goto ${path}`)) }));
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

import { m } from '$lib/kit/i18n';
import UserMenu from './UserMenu.svelte';
import { accountName } from './state';

afterEach(() => {
	cleanup();
	accountName.set('');
	calls.length = 0;
});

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

	it('goes to the account page', async () => {
		accountName.set('pilot@example.test');
		render(UserMenu);
		await fireEvent.click(screen.getByRole('button', { name: /pilot@example\.test/ }));
		await fireEvent.click(screen.getByRole('menuitem', { name: m.account() }));
		await vi.waitFor(() => expect(calls).toEqual(['goto /account']));
	});
});
