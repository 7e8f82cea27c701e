import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { get } from 'svelte/store';

import { m } from '$lib/kit/i18n';
import LoginScreen from './LoginScreen.svelte';
import { accountName, signedIn } from './state';

afterEach(() => {
	cleanup();
	vi.useRealTimers();
});

function deferred<T = void>() {
	let resolve!: (value: T) => void;
	let reject!: (error: unknown) => void;
	const promise = new Promise<T>((ok, fail) => {
		resolve = ok;
		reject = fail;
	});
	return { promise, resolve, reject };
}

const fakeService = (overrides = {}) => ({
	signIn: vi.fn(async () => {}),
	signInWithEmail: vi.fn(async () => {}),
	refreshMe: vi.fn(async () => null),
	...overrides
});

const buttons = () => [...document.querySelectorAll('button')] as HTMLButtonElement[];

describe('LoginScreen', () => {
	it('offers the providers in order and runs one action at a time', async () => {
		const pending = deferred();
		const service = fakeService({ signIn: vi.fn(() => pending.promise) });
		render(LoginScreen, { service });
		expect(buttons().map((b) => b.dataset.provider ?? b.dataset.action)).toEqual([
			'google',
			'discord',
			'github',
			'send-link'
		]);

		await fireEvent.click(screen.getByText(m.login_with_discord()));
		expect(service.signIn).toHaveBeenCalledWith('discord');
		expect(buttons().every((b) => b.disabled)).toBe(true);
		pending.resolve();
		await vi.waitFor(() => expect(screen.getByText(m.login_browser_hint())).toBeTruthy());
		expect(
			buttons()
				.slice(0, 3)
				.every((b) => !b.disabled)
		).toBe(true);
	});

	it('shows the failure of an action in the message line', async () => {
		const service = fakeService({ signIn: vi.fn(async () => Promise.reject(new Error('Refusing to open x'))) });
		render(LoginScreen, { service });
		await fireEvent.click(screen.getByText(m.login_with_google()));
		await vi.waitFor(() => expect(screen.getByText('Refusing to open x')).toBeTruthy());
	});

	it('sends the e-mail link only with an address', async () => {
		const service = fakeService();
		render(LoginScreen, { service });
		const send = screen.getByText(m.login_send_link()).closest('button') as HTMLButtonElement;
		expect(send.disabled).toBe(true);
		await fireEvent.input(screen.getByLabelText(m.login_email_label()), { target: { value: 'a@b.test' } });
		expect(send.disabled).toBe(false);
		await fireEvent.submit(send.closest('form') as HTMLFormElement);
		expect(service.signInWithEmail).toHaveBeenCalledWith('a@b.test');
		await vi.waitFor(() => expect(screen.getByText(m.login_link_sent())).toBeTruthy());
	});

	it('polls until an account appears, applies it and reports once', async () => {
		vi.useFakeTimers();
		const record = {
			user: { id: 'u', email: 'e@x.test', display_name: 'Eve', avatar_url: null },
			devices: [],
			terms: { current_version: '1', accepted_version: '1', accepted_at: 'now' }
		};
		const answers = [null, new Error('offline'), record];
		let call = 0;
		const service = fakeService({
			refreshMe: vi.fn(async () => {
				const next = answers[Math.min(call++, answers.length - 1)];
				if (next instanceof Error) throw next;
				return next;
			})
		});
		const onSignedIn = vi.fn();
		render(LoginScreen, { service, onSignedIn });
		for (let i = 0; i < 5; i++) await vi.advanceTimersByTimeAsync(2000);
		expect(service.refreshMe).toHaveBeenCalledTimes(3);
		expect(onSignedIn).toHaveBeenCalledOnce();
		expect([get(signedIn), get(accountName)]).toEqual([true, 'Eve']);
	});
});
