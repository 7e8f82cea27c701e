import { get, writable, type Readable } from 'svelte/store';
import {
	backendPort,
	coreBaseUrl,
	CoreExitedError,
	exitReportHtml,
	waitForCore,
	type ClientMessage,
	type ClientSession,
	type Clock,
	type CoreReadiness
} from '$lib/platform/connection';
import type { NativeBackend } from '$lib/platform/native';
import type { ConfigDirList } from '$lib/platform/core/records/configuration';
import type { SecretsMap, Settings, StartupError } from '$lib/platform/core/records/settings';
import { isSpokenLanguageCode, OTHER_SPOKEN_LANGUAGE, requiredPermissionsGranted } from '$lib/features/setup';
import {
	firstRunDue,
	PENDING_TOUR_KEY,
	readFirstStartState,
	REGION_CONFIGURED_KEY,
	SPOKEN_LANGUAGE_KEY
} from './firstStart';

/** The core calls the start page makes. */
export interface StartCore {
	ping(): Promise<CoreReadiness>;
	getStartupErrors(): Promise<StartupError[]>;
	getSecrets(): Promise<SecretsMap>;
	postSecrets(secrets: SecretsMap): Promise<unknown>;
	getSettings(): Promise<Settings>;
	saveSettings(settings: Settings): Promise<unknown>;
	getConfigDirs(): Promise<Pick<ConfigDirList, 'current_config_dir'>>;
}

export interface StartPageDeps {
	/** The root load found a ready core. */
	isConnectedToCore: boolean;
	/** The native side: inside the application's window the page starts the core itself. */
	native: Pick<NativeBackend, 'isWindow' | 'spawnCore' | 'coreExitStatus' | 'getPermissions'>;
	core: StartCore;
	ws: { connect(): void; sendCommand(message: ClientMessage): void };
	session: ClientSession;
	setBase(base: string): void;
	navigate(url: string): unknown;
	exitedHeadline(code: string): string;
	local: Storage | null;
	session_storage: Storage | null;
	clock?: Clock;
	timeoutMs?: number;
}

export interface StartView {
	permissionsPending: boolean;
	/** Settings held for the first-run questions; the card shows while they are set. */
	firstRunSettings: Settings | null;
	busy: boolean;
	errorText: string;
	/** The error is the core's exit report, already escaped HTML; any other error is plain text. */
	errorIsHtml: boolean;
	showConnectRow: boolean;
	/** Missing secrets by name, in the order the core listed them, with what the user entered. */
	missingSecrets: Record<string, string>;
}

export interface StartPage extends Readable<StartView> {
	mount(): Promise<void>;
	startCore(): Promise<void>;
	connect(): Promise<void>;
	changeSecret(name: string, value: string): void;
	continueWithSecrets(): Promise<void>;
	/** The permissions step ends, granted or not: the core starts. */
	leavePermissions(): Promise<void>;
	finish(): Promise<void>;
	destroy(): void;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

function read(storage: Storage | null, key: string): string | null {
	try {
		return storage?.getItem(key) ?? null;
	} catch {
		return null;
	}
}

function write(storage: Storage | null, key: string, value: string): void {
	try {
		storage?.setItem(key, value);
	} catch (error) {
		console.warn(`Could not store ${key}:`, error);
	}
}

export function configPath(list: Pick<ConfigDirList, 'current_config_dir'>): string {
	return '/configs/' + encodeURIComponent(list.current_config_dir?.name ?? '');
}

/** The start page's road: find or start the core, wait until it is ready, then the secrets, the first run and the configuration. */
export function createStartPage(deps: StartPageDeps): StartPage {
	const view = writable<StartView>({
		permissionsPending: false,
		firstRunSettings: null,
		busy: false,
		errorText: '',
		errorIsHtml: false,
		showConnectRow: !deps.isConnectedToCore,
		missingSecrets: {}
	});
	const patch = (change: Partial<StartView>) => view.update((v) => ({ ...v, ...change }));
	const setError = (text: string, html = false) => patch({ errorText: text, errorIsHtml: html });
	const announced = { sent: false };
	const storedSpokenAtStart = read(deps.local, SPOKEN_LANGUAGE_KEY);

	async function exitReport(): Promise<string | null> {
		if (!deps.native.isWindow) return null;
		const record = await deps.native.coreExitStatus();
		return record ? exitReportHtml(record, deps.exitedHeadline) : null;
	}

	async function finish(): Promise<void> {
		if (read(deps.local, REGION_CONFIGURED_KEY) === null) {
			write(deps.local, REGION_CONFIGURED_KEY, 'true');
			if (read(deps.local, PENDING_TOUR_KEY) === null) write(deps.local, PENDING_TOUR_KEY, 'true');
		}
		const list = await deps.core.getConfigDirs();
		await deps.navigate(configPath(list));
	}

	async function settingsAndFirstRun(): Promise<void> {
		let settings: Settings | null = null;
		try {
			settings = await deps.core.getSettings();
		} catch {
			settings = null;
		}
		const stored = read(deps.local, SPOKEN_LANGUAGE_KEY);
		if (settings?.spoken_language === OTHER_SPOKEN_LANGUAGE) {
			write(deps.local, SPOKEN_LANGUAGE_KEY, OTHER_SPOKEN_LANGUAGE);
		} else if (settings && isSpokenLanguageCode(stored) && stored !== settings.spoken_language) {
			settings.spoken_language = stored;
			await deps.core.saveSettings(settings).catch(() => {});
		}
		if (settings && firstRunDue(settings, storedSpokenAtStart, readFirstStartState(deps.session_storage))) {
			patch({ firstRunSettings: settings });
			return;
		}
		await finish();
	}

	async function connect(): Promise<void> {
		patch({ busy: true });
		setError('');
		deps.setBase(coreBaseUrl());
		try {
			await waitForCore({
				ping: () => deps.core.ping(),
				ws: deps.ws,
				session: deps.session,
				announced,
				clock: deps.clock,
				timeoutMs: deps.timeoutMs,
				exitReport,
				onErrorText: (text) => setError(text)
			});
			const missing: Record<string, string> = {};
			for (const error of await deps.core.getStartupErrors()) {
				if (error.error_type === 'missing_secret' && error.secret_name) missing[error.secret_name] = '';
			}
			patch({ showConnectRow: false, missingSecrets: missing });
			// The splash stays until the page this opens has rendered in its place.
			if (Object.keys(missing).length === 0) await settingsAndFirstRun();
		} catch (error) {
			console.error('Failed to connect to backend:', error);
			setError(messageOf(error), error instanceof CoreExitedError);
		} finally {
			patch({ busy: false });
		}
	}

	async function startCore(): Promise<void> {
		patch({ busy: true });
		setError('');
		try {
			await deps.native.spawnCore(Number(get(backendPort)));
		} catch (error) {
			console.error('Failed to start backend:', error);
			setError(messageOf(error));
			patch({ busy: false });
			return;
		}
		console.log('Backend process started, waiting for it to be ready...');
		await connect();
	}

	async function run(step: () => Promise<void>): Promise<void> {
		try {
			await step();
		} catch (error) {
			console.error('Startup failed:', error);
			setError(messageOf(error));
		}
	}

	return {
		subscribe: view.subscribe,
		mount: () =>
			run(async () => {
				if (deps.isConnectedToCore) {
					patch({ showConnectRow: false, busy: true });
					try {
						await settingsAndFirstRun();
					} finally {
						patch({ busy: false });
					}
				} else if (deps.native.isWindow) {
					const report = await deps.native.getPermissions();
					if (report.platform_supported && !requiredPermissionsGranted(report)) {
						patch({ permissionsPending: true });
						return;
					}
					await startCore();
				} else {
					await connect();
				}
			}),
		startCore: () => run(startCore),
		connect: () => run(connect),
		leavePermissions: () =>
			run(async () => {
				patch({ permissionsPending: false });
				await startCore();
			}),
		changeSecret(name, value) {
			view.update((v) => ({ ...v, missingSecrets: { ...v.missingSecrets, [name]: value } }));
		},
		async continueWithSecrets() {
			const entered = get(view).missingSecrets;
			try {
				// Every writer sends the map whole, so the keys the core already holds go along.
				const current = await deps.core.getSecrets();
				await deps.core.postSecrets({ ...current, ...entered });
				await deps.navigate(configPath(await deps.core.getConfigDirs()));
			} catch (error) {
				console.error('Saving the secrets failed:', error);
			}
		},
		finish: () => run(finish),
		destroy() {
			announced.sent = false;
		}
	};
}
