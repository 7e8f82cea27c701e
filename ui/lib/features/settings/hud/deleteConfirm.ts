import { m } from '$lib/kit/i18n';
import { escapeHtml } from '$lib/kit/utils';

/** The confirmation body is HTML and a profile's name is anyone's text: it is shown as text. */
export function deleteConfirmBody(name: string): string {
	return escapeHtml(m.hud_profile_delete_confirm({ name }));
}
