import { m } from '$lib/kit/i18n';
import { modalStore, toastStore } from '$lib/kit/overlays';
import { clearLegalDocumentCache } from '$lib/features/legal';
import { setErrorReportingEnabled } from '$lib/features/reporting';
import { getSessionService, hasAcceptedTerms } from '$lib/features/session';
import type { TermsDeps } from './gate.svelte';

export const TERMS_MODAL = 'modalAcceptTerms';

/** The dialog's wiring; `answer` is the response of the queue entry that showed it. */
export function termsDeps(answer: (accepted: boolean) => void): TermsDeps {
	return {
		refreshMe: () => getSessionService().refreshMe(),
		acceptTerms: (version) => getSessionService().acceptTerms(version),
		setErrorReportingEnabled,
		clearLegalDocumentCache,
		markAccepted: () => hasAcceptedTerms.set(true),
		finish(accepted) {
			modalStore.closeComponent(TERMS_MODAL);
			answer(accepted);
		},
		errorToast: (message) => toastStore.trigger({ message, type: 'error', autohide: false }),
		warningToast: (message) => toastStore.trigger({ message, type: 'warning' }),
		texts: {
			saveFailed: (error) => m.accept_tos_save_failed({ error }),
			notSignedIn: () => m.account_not_signed_in(),
			changed: () => m.accept_tos_changed()
		}
	};
}
