import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { m } from '$lib/kit/i18n';
import { accountName, userAvatar } from '$lib/features/session';
import type { AccountRecord } from '$lib/platform/webapi';
import ProfileCard from './ProfileCard.svelte';

const session = vi.hoisted(() => ({
	current: { access_token: 'tok' } as { access_token: string } | null,
	refreshMe: null as unknown as ReturnType<typeof vi.fn>
}));
vi.mock('$lib/features/session', async (importOriginal) => ({
	...(await importOriginal<object>()),
	getSessionService: () => ({ currentSession: async () => session.current, refreshMe: session.refreshMe })
}));
vi.mock('./avatarImage', () => ({
	prepareAvatarImage: async (file: File) => new Blob([`jpeg of ${file.name}`], { type: 'image/jpeg' })
}));

const record = (display_name: string | null, avatar_url: string | null = null): AccountRecord => ({
	user: { id: 'u1', email: 'pilot@corvane.test', display_name, avatar_url, created_at: '2026-01-01T00:00:00Z' },
	devices: [],
	terms: { current_version: '1', accepted_version: '1', accepted_at: '2026-01-01T00:00:00Z' }
});

type Answer = { status?: number; body?: unknown } | Promise<{ status?: number; body?: unknown }>;
let answers: Answer[];
let requests: { method: string; url: string; body: unknown }[];

beforeEach(() => {
	session.current = { access_token: 'tok' };
	session.refreshMe = vi.fn(async () => null);
	accountName.set('pilot@corvane.test');
	userAvatar.set('');
	answers = [];
	requests = [];
	vi.stubGlobal(
		'fetch',
		vi.fn(async (url: string, init: RequestInit) => {
			requests.push({ method: init.method ?? 'GET', url, body: init.body });
			const { status = 200, body = {} } = (await answers.shift()) ?? {};
			return new Response(status === 204 ? null : JSON.stringify(body), { status });
		})
	);
});
afterEach(() => {
	cleanup();
	vi.unstubAllGlobals();
});

const nameField = () => screen.getByLabelText(m.account_display_name()) as HTMLInputElement;
const saveButton = () => screen.getByText(m.save()).closest('button') as HTMLButtonElement;
const zone = () => document.querySelector('[data-avatar-zone]') as HTMLElement;
const picker = () => document.querySelector('[data-avatar-picker]') as HTMLInputElement;
const png = (name = 'me.png') => new File(['png'], name, { type: 'image/png' });
const drop = (...files: File[]) => fireEvent.drop(zone(), { dataTransfer: { files, types: ['Files'] } });
const idle = () => waitFor(() => expect(picker().disabled).toBe(false));
const text = (blob: Blob) =>
	new Promise<string>((done) => {
		const reader = new FileReader();
		reader.onload = () => done(String(reader.result));
		reader.readAsText(blob);
	});
function choose(file: File) {
	Object.defineProperty(picker(), 'files', { value: [file], configurable: true });
	return fireEvent.change(picker());
}
function later<T>() {
	let resolve!: (value: T) => void;
	return { promise: new Promise<T>((r) => (resolve = r)), resolve };
}

describe('ProfileCard name', () => {
	it('saves only a real change, sends it as typed and shows the answer in the menu at once', async () => {
		const onChanged = vi.fn();
		const refreshed = later<AccountRecord | null>();
		session.refreshMe = vi.fn(() => refreshed.promise);
		render(ProfileCard, { me: record('Ana'), onChanged });
		expect(nameField().value).toBe('Ana');
		expect(saveButton().disabled).toBe(true);
		await fireEvent.input(nameField(), { target: { value: '  Ana  ' } });
		expect(saveButton().disabled).toBe(true);
		await fireEvent.input(nameField(), { target: { value: ' Anna ' } });
		expect(saveButton().disabled).toBe(false);

		answers.push({ body: { display_name: 'Anna' } });
		await fireEvent.submit(nameField().form!);
		await waitFor(() => expect(get(accountName)).toBe('Anna'));
		expect(requests[0]).toMatchObject({ method: 'PATCH', body: JSON.stringify({ display_name: ' Anna ' }) });
		expect(nameField().value).toBe('Anna');
		expect(screen.queryByText(m.account_name_saved())).toBeNull();
		refreshed.resolve(record('Anna'));
		await waitFor(() => screen.getByText(m.account_name_saved()));
		expect(onChanged).toHaveBeenCalledOnce();
	});

	it('does nothing without a session', async () => {
		session.current = null;
		render(ProfileCard, { me: record('Ana'), onChanged: vi.fn() });
		await fireEvent.input(nameField(), { target: { value: 'Bo' } });
		await fireEvent.submit(nameField().form!);
		await new Promise((r) => setTimeout(r, 20));
		expect(requests).toEqual([]);
		expect(saveButton().disabled).toBe(false);
	});
});

describe('ProfileCard picture', () => {
	it('uploads the first dropped PNG, JPEG or WebP; ignores a GIF and a drop while busy', async () => {
		const onChanged = vi.fn();
		render(ProfileCard, { me: record('Ana'), onChanged });
		await drop(new File(['gif'], 'a.gif', { type: 'image/gif' }));
		expect(requests).toEqual([]);

		const slow = later<{ body: unknown }>();
		answers.push(slow.promise);
		await drop(new File(['pdf'], 'a.pdf', { type: 'application/pdf' }), png('first.png'));
		await waitFor(() => expect(requests).toHaveLength(1));
		await drop(png('second.png'));
		slow.resolve({ body: { avatar_url: 'https://img.test/first.jpg' } });
		await waitFor(() => expect(get(userAvatar)).toBe('https://img.test/first.jpg'));
		await waitFor(() => expect(onChanged).toHaveBeenCalledOnce());
		expect(requests).toHaveLength(1);
		const sent = (requests[0].body as FormData).get('file') as File;
		expect([requests[0].method, sent.name, await text(sent)]).toEqual(['POST', 'avatar', 'jpeg of first.png']);
	});

	it('uploads the same file chosen twice, clearing the picker each time', async () => {
		render(ProfileCard, { me: record('Ana'), onChanged: vi.fn() });
		const file = png();
		for (const n of [1, 2]) {
			answers.push({ body: { avatar_url: `https://img.test/${n}.jpg` } });
			await choose(file);
			expect(picker().value).toBe('');
			await waitFor(() => expect(get(userAvatar)).toBe(`https://img.test/${n}.jpg`));
			await idle();
		}
		expect(requests.map((r) => r.method)).toEqual(['POST', 'POST']);
	});

	it('counts drags in and out, never below zero', async () => {
		render(ProfileCard, { me: record('Ana'), onChanged: vi.fn() });
		await fireEvent.dragEnter(zone());
		await fireEvent.dragLeave(zone());
		await fireEvent.dragLeave(zone());
		expect(zone().dataset.dragging).toBeUndefined();
		await fireEvent.dragEnter(zone());
		expect(zone().dataset.dragging).toBe('true');
	});

	it('offers Remove only with a picture; an upload clears the error line, a removal does not', async () => {
		render(ProfileCard, { me: record('Ana'), onChanged: vi.fn() });
		expect(screen.queryByText(m.account_avatar_remove())).toBeNull();
		answers.push({ status: 500, body: { message: 'Upload refused' } });
		await choose(png());
		await waitFor(() => screen.getByText('Upload refused'));
		await idle();

		answers.push({ body: { avatar_url: 'https://img.test/a.jpg' } });
		await choose(png());
		await waitFor(() => expect(screen.queryByText('Upload refused')).toBeNull());
		await waitFor(() => screen.getByText(m.account_avatar_remove()));
		await idle();

		answers.push({ status: 503, body: { message: 'Removal refused' } });
		await fireEvent.click(screen.getByText(m.account_avatar_remove()));
		await waitFor(() => screen.getByText('Removal refused'));
		await idle();
		answers.push({ status: 204 });
		await fireEvent.click(screen.getByText(m.account_avatar_remove()));
		await waitFor(() => expect(get(userAvatar)).toBe(''));
		expect(screen.getByText('Removal refused')).toBeTruthy();
		expect(screen.queryByText(m.account_avatar_remove())).toBeNull();
	});
});
