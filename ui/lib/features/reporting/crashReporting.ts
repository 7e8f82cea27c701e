import { get, type Readable, type Writable } from 'svelte/store';
import { createReportFilter, stripBreadcrumbUrls, type CrashReport } from './filter';

export interface ErrorReportingState {
	enabled: boolean | null;
}

/** The core keeps the user's choice and learns the update channel. */
export interface ErrorReportingCore {
	getErrorReporting(): Promise<ErrorReportingState>;
	setErrorReporting(enabled: boolean): Promise<ErrorReportingState>;
	setErrorReportingChannel(channel: string): Promise<unknown>;
}

/** What the SDK is started with; the adapter turns it into the SDK's own options. */
export interface CrashReportSetup {
	dsn: string;
	release: string;
	beforeSend(report: CrashReport): CrashReport | null;
	beforeBreadcrumb<T extends { data?: Record<string, unknown> }>(breadcrumb: T): T;
}

export interface CrashReportSdk {
	init(setup: CrashReportSetup): void;
	setTag(key: string, value: string): void;
	setUser(user: { id: string } | null): void;
}

export interface ErrorReportingDeps {
	core: ErrorReportingCore;
	loadSdk(): Promise<CrashReportSdk>;
	/** The crash-report project's address; nothing starts while it is empty. */
	dsn: string;
	/** The application's version as the native side reports it. */
	appVersion(): Promise<string>;
	analyticsDisabled(): boolean;
	secrets(): Iterable<unknown>;
	channel: Readable<string | null>;
	enabled: Writable<boolean>;
}

export interface ErrorReporting {
	initErrorReporting(): Promise<void>;
	setErrorReportingEnabled(enabled: boolean): Promise<void>;
	startCrashReporting(): Promise<void>;
	followUpdateChannel(): void;
	setCrashReportUser(accountId: string | null): void;
	/** The filter every report passes before it leaves. */
	filter(report: CrashReport): CrashReport | null;
}

/** Crash reporting for one page load: started at most once, never stopped (the filter drops reports instead). */
export function createErrorReporting(deps: ErrorReportingDeps): ErrorReporting {
	let started = false;
	let following = false;
	let sdk: CrashReportSdk | null = null;
	// What the reports carry; kept here until the SDK runs, which may be long after sign-in announced the account.
	let user: { id: string } | null = null;
	let channel: string | null = null;
	const filter = createReportFilter({ enabled: () => get(deps.enabled), secrets: deps.secrets });

	async function startCrashReporting(): Promise<void> {
		if (started || !deps.dsn) return;
		// Before the first wait, so that two callers at the same moment start it once.
		started = true;
		const version = (await deps.appVersion().catch(() => '')) || 'unknown';
		const loaded = await deps.loadSdk();
		loaded.init({
			dsn: deps.dsn,
			release: `corvane-client@${version}`,
			beforeSend: filter,
			beforeBreadcrumb: stripBreadcrumbUrls
		});
		sdk = loaded;
		if (channel) sdk.setTag('channel', channel);
		if (user) sdk.setUser(user);
	}

	function followUpdateChannel(): void {
		if (following) return;
		following = true;
		deps.channel.subscribe((value) => {
			if (!value) return;
			channel = value;
			sdk?.setTag('channel', value);
			deps.core.setErrorReportingChannel(value).catch((error) => {
				console.error('Could not hand the update channel to the core:', error);
			});
		});
	}

	async function initErrorReporting(): Promise<void> {
		const stored = (await deps.core.getErrorReporting()).enabled;
		let enabled: boolean;
		if (typeof stored === 'boolean') {
			enabled = stored;
		} else {
			enabled = !deps.analyticsDisabled();
			await deps.core.setErrorReporting(enabled);
		}
		deps.enabled.set(enabled);
		if (enabled) await startCrashReporting();
		followUpdateChannel();
	}

	async function setErrorReportingEnabled(value: boolean): Promise<void> {
		const answer = await deps.core.setErrorReporting(value);
		const enabled = answer?.enabled === true;
		deps.enabled.set(enabled);
		if (enabled) await startCrashReporting();
	}

	function setCrashReportUser(accountId: string | null): void {
		user = accountId ? { id: accountId } : null;
		sdk?.setUser(user);
	}

	return {
		initErrorReporting,
		setErrorReportingEnabled,
		startCrashReporting,
		followUpdateChannel,
		setCrashReportUser,
		filter
	};
}
