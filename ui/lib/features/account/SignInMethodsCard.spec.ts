import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { m } from '$lib/kit/i18n';
import type { AccountRecord } from '$lib/platform/webapi';
import SignInMethodsCard from './SignInMethodsCard.svelte';

const service = vi.hoisted(() => ({
	identities: null as unknown as ReturnType<typeof vi.fn>,
	linkIdentity: null as unknown as ReturnType<typeof vi.fn>,
	unlinkIdentity: null as unknown as ReturnType<typeof vi.fn>
}));
vi.mock('$lib/features/session', async (importOriginal) => ({
	...(await importOriginal<object>()),
	getSessionService: () => service
}));

const me = (created_at: string): AccountRecord => ({
	user: { id: 'u1', email: 'pilot@corvane.test', display_name: null, avatar_url: null, created_at },
	devices: [],
	terms: { current_version: '1', accepted_version: '1', accepted_at: 'x' }
});
const identity = (provider: string, identity_data: Record<string, string> = {}) => ({
	identity_id: `id-${provider}`,
	provider,
	identity_data
});

beforeEach(() => {
	service.identities = vi.fn(async () => []);
	service.linkIdentity = vi.fn(async () => {});
	service.unlinkIdentity = vi.fn(async () => {});
});
afterEach(cleanup);

const chips = () => [...document.querySelectorAll<HTMLElement>('[data-identity]')];
const adds = () => [...document.querySelectorAll<HTMLElement>('[data-add-provider]')].map((b) => b.dataset.addProvider);
const removes = () => screen.queryAllByTitle(m.account_signin_unlink()) as HTMLButtonElement[];

describe('SignInMethodsCard', () => {
	it('with one way in: its chip without Remove, the keep-one note, the notice for a new account', async () => {
		service.identities.mockResolvedValue([identity('email', { email: 'Pilot@Corvane.test' })]);
		render(SignInMethodsCard, { me: me(new Date(Date.now() - 86_400_000).toISOString()) });
		await waitFor(() => expect(chips()).toHaveLength(1));
		expect(chips()[0].textContent?.trim()).toBe('email');
		expect(removes()).toEqual([]);
		expect(screen.getByText(m.account_signin_keep_one())).toBeTruthy();
		expect(document.querySelector('[data-second-account]')).not.toBeNull();
		expect(adds()).toEqual(['google', 'discord', 'github']);
		expect(screen.getByLabelText(m.account_signin_add({ provider: 'GitHub' }))).toBeTruthy();
	});

	it('with two ways in: both removable, labels that differ, no notice; removing reloads the list', async () => {
		service.identities.mockResolvedValue([
			identity('google', { email: 'pilot@corvane.test', name: 'Pilot' }),
			identity('github', { user_name: 'pilot42' })
		]);
		render(SignInMethodsCard, { me: me(new Date().toISOString()) });
		await waitFor(() => expect(removes()).toHaveLength(2));
		expect(chips().map((c) => c.textContent?.replace(/\s+/g, ' ').trim())).toEqual(['Google', 'GitHub pilot42']);
		expect(document.querySelector('[data-second-account]')).toBeNull();
		expect(screen.queryByText(m.account_signin_keep_one())).toBeNull();
		expect(adds()).toEqual(['discord']);

		await fireEvent.click(removes()[1]);
		await waitFor(() => expect(service.identities).toHaveBeenCalledTimes(2));
		expect(service.unlinkIdentity).toHaveBeenCalledWith(expect.objectContaining({ identity_id: 'id-github' }));
	});

	it('shows "last-identity" as the keep-one text and disables every button while busy', async () => {
		service.identities.mockResolvedValue([identity('google'), identity('discord')]);
		let finish!: () => void;
		service.unlinkIdentity.mockImplementation(
			() => new Promise<void>((_, fail) => (finish = () => fail(new Error('last-identity'))))
		);
		render(SignInMethodsCard, { me: me('2020-01-01T00:00:00Z') });
		await waitFor(() => expect(removes()).toHaveLength(2));
		await fireEvent.click(removes()[0]);
		const all = () => [...document.querySelectorAll<HTMLButtonElement>('[data-card] button')];
		expect(all().every((b) => b.disabled)).toBe(true);
		finish();
		await waitFor(() => screen.getByText(m.account_signin_keep_one()));
		expect(all().every((b) => !b.disabled)).toBe(true);
	});

	it('reloads when the window has the focus again', async () => {
		render(SignInMethodsCard, { me: me('2020-01-01T00:00:00Z') });
		const add = await screen.findByLabelText(m.account_signin_add({ provider: 'Discord' }));
		await fireEvent.click(add);
		expect(service.linkIdentity).toHaveBeenCalledWith('discord');
		window.dispatchEvent(new Event('focus'));
		await waitFor(() => expect(service.identities).toHaveBeenCalledTimes(2));
	});
});
