import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { m } from '$lib/kit/i18n';
import { modalStore, toastStore } from '$lib/kit/overlays';
import DeleteAccountModal from './DeleteAccountModal.svelte';

const fakes = vi.hoisted(() => ({
	session: { access_token: 'tok' } as { access_token: string } | null,
	signOutAndReset: null as unknown as ReturnType<typeof vi.fn<() => Promise<void>>>,
	goto: null as unknown as ReturnType<typeof vi.fn<(path: string) => Promise<void>>>
}));
vi.mock('$lib/features/session', async (importOriginal) => ({
	...(await importOriginal<object>()),
	getSessionService: () => ({ currentSession: async () => fakes.session }),
	signOutAndReset: () => fakes.signOutAndReset()
}));
vi.mock('$app/navigation', () => ({ goto: (path: string) => fakes.goto(path) }));

let fetchMock: ReturnType<typeof vi.fn>;
beforeEach(() => {
	fakes.session = { access_token: 'tok' };
	fakes.signOutAndReset = vi.fn(async () => {
		throw new Error('sign-in service unreachable');
	});
	fakes.goto = vi.fn(async () => {});
	fetchMock = vi.fn(async () => new Response(null, { status: 204 }));
	vi.stubGlobal('fetch', fetchMock);
	modalStore.clear();
	toastStore.clear();
	modalStore.trigger({ type: 'component', component: { ref: DeleteAccountModal } });
});
afterEach(() => {
	cleanup();
	vi.unstubAllGlobals();
});

const field = () => screen.getByLabelText(m.account_delete_type_email()) as HTMLInputElement;
const confirmButton = () => screen.getByText(m.account_delete_confirm()).closest('button') as HTMLButtonElement;
const type = (value: string) => fireEvent.input(field(), { target: { value } });

describe('DeleteAccountModal', () => {
	it('sends the typed address trimmed with its letter case, then closes, signs out and goes home', async () => {
		render(DeleteAccountModal, { email: 'pilot@corvane.test' });
		expect(confirmButton().disabled).toBe(true);
		await type('pilot@corvane.tes');
		expect(confirmButton().disabled).toBe(true);
		await type('  Pilot@Corvane.TEST ');
		expect(confirmButton().disabled).toBe(false);
		await fireEvent.keyDown(field(), { key: 'Enter' });

		await waitFor(() => expect(fakes.goto).toHaveBeenCalledWith('/'));
		const [url, init] = fetchMock.mock.calls[0];
		expect([init.method, url, init.body, init.headers.authorization]).toEqual([
			'DELETE',
			'http://127.0.0.1:54322/api/me',
			JSON.stringify({ confirm: 'Pilot@Corvane.TEST' }),
			'Bearer tok'
		]);
		expect(get(modalStore)).toEqual([]);
		expect(get(toastStore)).toMatchObject([{ message: m.account_delete_done(), type: 'info', timeout: 5000 }]);
		expect(fakes.signOutAndReset).toHaveBeenCalledOnce();
	});

	it.each([
		['no session', () => (fakes.session = null), m.account_not_signed_in()],
		[
			'a refusal',
			() =>
				fetchMock.mockResolvedValue(
					new Response(JSON.stringify({ error: 'confirm_mismatch', message: 'Does not match' }), { status: 400 })
				),
			'Does not match'
		]
	])('with %s shows the error in the modal, which stays; typing clears it', async (_, arrange, message) => {
		arrange();
		render(DeleteAccountModal, { email: 'pilot@corvane.test' });
		await type('pilot@corvane.test');
		await fireEvent.click(confirmButton());
		await waitFor(() => screen.getByText(message));
		expect(get(modalStore)).toHaveLength(1);
		expect(fakes.goto).not.toHaveBeenCalled();
		await type('pilot@corvane.test ');
		expect(screen.queryByText(message)).toBeNull();
	});
});
