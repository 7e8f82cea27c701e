import type { AccountRecord } from '$lib/platform/webapi';

export type TermsTab = 'terms' | 'privacy';

/** What the terms dialog needs of the session, the core and the shell around it. */
export interface TermsDeps {
	refreshMe(): Promise<AccountRecord | null>;
	acceptTerms(version: string): Promise<void>;
	setErrorReportingEnabled(enabled: boolean): Promise<void>;
	clearLegalDocumentCache(): void;
	/** Records the acceptance for this page load (the frame's gate stops asking). */
	markAccepted(): void;
	/** Removes every queued copy of the dialog and answers the one that was shown. */
	finish(answer: boolean): void;
	errorToast(message: string): void;
	warningToast(message: string): void;
	texts: { saveFailed(error: string): string; notSignedIn(): string; changed(): string };
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const statusOf = (error: unknown) =>
	typeof error === 'object' && error !== null ? (error as { status?: unknown }).status : undefined;

/** One opening of the terms dialog: the version shown, the two boxes, the follow-up question about reports. */
export class TermsGate {
	version = $state<string | null>(null);
	tab = $state<TermsTab>('terms');
	consent = $state(false);
	accepted = $state(false);
	asking = $state(false);
	saving = $state(false);

	private readonly deps: TermsDeps;

	constructor(deps: TermsDeps) {
		this.deps = deps;
	}

	/** Reads the account record for the version to accept; without it nothing can be accepted. */
	async load(): Promise<void> {
		let record: AccountRecord | null;
		try {
			record = await this.deps.refreshMe();
		} catch (error) {
			this.version = null;
			this.deps.errorToast(this.deps.texts.saveFailed(messageOf(error)));
			return;
		}
		this.version = record?.terms?.current_version ?? null;
		if (!record) this.deps.errorToast(this.deps.texts.saveFailed(this.deps.texts.notSignedIn()));
	}

	setConsent(value: boolean): void {
		this.consent = value;
		if (value) this.asking = false;
	}

	/** "Continue": without the consent it asks once more before accepting anything. */
	async proceed(): Promise<void> {
		if (!this.version || !this.accepted || this.saving) return;
		if (!this.consent) {
			this.asking = true;
			return;
		}
		await this.accept();
	}

	async skipReports(): Promise<void> {
		this.consent = false;
		await this.accept();
	}

	async allowReports(): Promise<void> {
		this.consent = true;
		await this.accept();
	}

	async accept(): Promise<void> {
		const version = this.version;
		if (!version || this.saving) return;
		this.saving = true;
		try {
			await this.deps.acceptTerms(version);
			try {
				await this.deps.setErrorReportingEnabled(this.consent);
			} catch (error) {
				// The terms are accepted all the same; the choice can be made again in the settings.
				this.deps.errorToast(this.deps.texts.saveFailed(messageOf(error)));
			}
			this.deps.markAccepted();
			this.deps.finish(true);
		} catch (error) {
			if (statusOf(error) === 400) {
				// Newer terms came out meanwhile: show those and have them accepted afresh. The question about reports
				// goes too, since its footer accepts without the box that was just cleared.
				this.deps.clearLegalDocumentCache();
				this.accepted = false;
				this.asking = false;
				await this.load();
				this.deps.warningToast(this.deps.texts.changed());
			} else {
				this.deps.errorToast(this.deps.texts.saveFailed(messageOf(error)));
			}
		} finally {
			this.saving = false;
		}
	}

	close(): void {
		this.deps.finish(false);
	}
}
