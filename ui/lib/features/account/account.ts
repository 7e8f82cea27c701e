import type { SessionService } from '$lib/features/session';

/** A way of signing in, as the sign-in service lists it. */
export type Identity = Awaited<ReturnType<SessionService['identities']>>[number];

export const AVATAR_TYPES: readonly string[] = ['image/png', 'image/jpeg', 'image/webp'];
export const DISPLAY_NAME_MAX = 60;
export const NAME_SAVED_MS = 2500;
export const DELETE_TOAST_MS = 5000;
const SECOND_ACCOUNT_WINDOW_MS = 7 * 86_400_000;

/** The providers a user can link here, in the order the card offers them. */
export const LINKABLE_PROVIDERS = [
	{ id: 'google', name: 'Google' },
	{ id: 'discord', name: 'Discord' },
	{ id: 'github', name: 'GitHub' }
] as const;

export function providerName(id: string): string {
	return LINKABLE_PROVIDERS.find((p) => p.id === id)?.name ?? id;
}

export const hasProviderMark = (id: string): boolean => LINKABLE_PROVIDERS.some((p) => p.id === id);

/** The first dropped file the picture upload takes; anything else is ignored. */
export function firstAvatarFile(files: ArrayLike<File> | null | undefined): File | null {
	return Array.from(files ?? []).find((file) => AVATAR_TYPES.includes(file.type)) ?? null;
}

/** Whether the name field holds a change worth saving: blanks at either end do not count. */
export function nameChanged(field: string, saved: string | null | undefined): boolean {
	return field.trim() !== (saved ?? '').trim();
}

/** A new account with a single way in may be a second account of someone who signed in another way before. */
export function maybeSecondAccount(
	createdAt: string | null | undefined,
	identities: number,
	now = Date.now()
): boolean {
	const created = Date.parse(createdAt ?? '');
	return !Number.isNaN(created) && now - created < SECOND_ACCOUNT_WINDOW_MS && identities <= 1;
}

/** What tells an identity apart on its chip; empty when it would only repeat the account's address. */
export function identityLabel(identity: Pick<Identity, 'identity_data'>, accountEmail: string): string {
	const data = (identity.identity_data ?? {}) as Record<string, unknown>;
	const text = [data.email, data.name, data.user_name].find((v) => typeof v === 'string' && v !== '') as
		string | undefined;
	return text && text.toLowerCase() !== accountEmail.toLowerCase() ? text : '';
}

/** The deletion's confirmation: the account's address, whatever its letter case and surrounding blanks. */
export function confirmsEmail(typed: string, email: string): boolean {
	return typed.trim().toLowerCase() === email.trim().toLowerCase();
}

export function errorText(error: unknown): string {
	return error instanceof Error ? error.message : String(error);
}
