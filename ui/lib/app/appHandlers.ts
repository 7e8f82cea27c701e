import { get, type Writable } from 'svelte/store';
import {
	audio,
	condensingCorvanes,
	corvaneSummaries,
	corvaneThinking,
	corvaneTokenUsage,
	currentConfigDir,
	focusedCorvane,
	isProcessingInput,
	terminalMessages,
	unreadCounts,
	type AudioState,
	type TerminalEntry,
	type TokenUsage
} from '$lib/features/workspace';
import { emitUiSignal, secrets } from '$lib/features/settings';
import { modalStore, toastStore, type ModalEntry, type ModalStore, type ToastStore } from '$lib/kit/overlays';
import type { ConfigDir } from '$lib/platform/core/records/configuration';
import type { SecretsMap } from '$lib/platform/core/records/settings';
import {
	announceClient,
	watchConnectionLoss,
	type ClientSession,
	type ConnectionStatusSource
} from '$lib/platform/connection/connectionLoss';
import { escapeHtml } from '$lib/kit/utils/html';
import type { ClientMessage, CoreMessageOf, LogMessage, ScGamelogStatus } from '$lib/platform/connection/messages';
import { applyReadiness, coreCrashed, hasConnectedOnce } from '$lib/platform/connection/readiness';
import type { CommandHandler } from '$lib/platform/connection/websocket';

/** Dialogs that answer a core message wait this long, so a burst of messages settles first. */
export const CORE_DIALOG_DELAY_MS = 400;
export const CORE_TOAST_TIMEOUT_MS = 3000;
export const BINDING_TOAST_TIMEOUT_MS = 8000;
export const GAMELOG_SETTINGS_PATH = '/settings?tab=starcitizen';

export const APP_COMMANDS = [
	'toast',
	'skill_dialog',
	'prompt_secret',
	'log',
	'voice_activation_muted',
	'core_state_changed',
	'conversation_condensation',
	'conversation_token_usage',
	'skill_registered',
	'sc_gamelog_state_changed'
] as const;
export type AppCommand = (typeof APP_COMMANDS)[number];

/** The core calls the handlers make; the core client's services provide them. */
export interface AppCore {
	getConfigDirs(): Promise<{ current_config_dir: ConfigDir | null }>;
	getScGamelogStatus(): Promise<ScGamelogStatus>;
}

/** The catalogue messages the handlers show, under their catalogue names. */
export interface AppTexts {
	prompt_secret_title(inputs: { requester: string }): string;
	prompt_secret_body(inputs: { secret: string }): string;
	binding_unbound(inputs: { binding: string; owner: string; previous: string }): string;
	settings_global_ptt(): string;
	cancel_tts_hotkey(): string;
	mute_key(): string;
	binding_owner_corvane_in_config(inputs: { corvane: string; config: string }): string;
	binding_owner_corvane(inputs: { corvane: string }): string;
	star_citizen_folder_warning(inputs: { path: string }): string;
	star_citizen_folder_warning_action(): string;
}

export interface AppStores {
	terminalMessages: Writable<TerminalEntry[]>;
	focusedCorvane: Writable<string | null>;
	unreadCounts: Writable<Record<string, number>>;
	corvaneThinking: Writable<Set<string>>;
	audio: Writable<AudioState>;
	isProcessingInput: Writable<boolean>;
	secrets: Writable<SecretsMap>;
	currentConfigDir: Writable<ConfigDir | null>;
	condensingCorvanes: Writable<Set<string>>;
	corvaneSummaries: Writable<Record<string, string>>;
	corvaneTokenUsage: Writable<Record<string, TokenUsage>>;
}

export interface AppHandlerDeps {
	core: AppCore;
	texts: AppTexts;
	session: ClientSession;
	/** The component that shows a skill dialog; it gets the message as its `dialog` property. */
	skillDialog: unknown;
	/** The outcome of each registered skill, by skill name. */
	skillVerdicts: Writable<Record<string, string>>;
	navigate(url: string): unknown;
	/** Runs every load of the current route again. */
	invalidateAll(): unknown;
	trackEvent(name: string, props: Record<string, unknown>): unknown;
	/** Defaults to the shared stores. */
	stores?: Partial<AppStores>;
	toast?: Pick<ToastStore, 'trigger'>;
	modal?: Pick<ModalStore, 'trigger' | 'closeComponent'>;
}

export interface AppSocket extends ConnectionStatusSource {
	addCommandHandler<C extends string>(command: C, handler: CommandHandler<C>): void;
	removeCommandHandler<C extends string>(command: C, handler: CommandHandler<C>): void;
	sendCommand(message: ClientMessage): void;
}

type BindingOwner = { kind?: string; corvane?: string; config?: string } | undefined;

const present = (value: string | null | undefined): string | undefined => (value ? value : undefined);
const corvaneLabel = (name: string | null | undefined): string => (!name || name === 'system' ? '' : name);
const withKey = <T>(record: Record<string, T>, key: string, value: T) => ({ ...record, [key]: value });

/** Start-up failures of MCP servers and skills belong in the terminal, not in a toast. */
function isStartFailure(text: string): boolean {
	return (
		(text.startsWith("MCP '") && text.includes('failed to connect')) ||
		(text.startsWith("Skill '") && text.includes('failed to initialize'))
	);
}

export function toTerminalEntry(message: LogMessage): TerminalEntry {
	const entry: TerminalEntry = {
		message: message.text,
		logType: message.log_type,
		source: message.source || 'system',
		additional_data: message.additional_data ?? {}
	};
	if (present(message.source_name)) entry.sourceName = message.source_name;
	if (present(message.skill_name)) entry.skillName = message.skill_name;
	if (present(message.corvane_name)) entry.corvaneName = message.corvane_name;
	if (message.benchmark_result != null) entry.benchmark_result = message.benchmark_result;
	if (message.token_usage != null) entry.token_usage = message.token_usage;
	return entry;
}

export function bindingOwnerLabel(owner: BindingOwner, texts: AppTexts): string {
	switch (owner?.kind) {
		case 'global_ptt':
			return texts.settings_global_ptt();
		case 'shut_up':
			return texts.cancel_tts_hotkey();
		case 'mute':
			return texts.mute_key();
	}
	const corvane = owner?.corvane ?? '';
	return owner?.config
		? texts.binding_owner_corvane_in_config({ corvane, config: owner.config })
		: texts.binding_owner_corvane({ corvane });
}

/**
 * Registers the app layout's handlers of the core's messages, examines the game-log state once, and watches the
 * connection (announce the client on every open; the connection-lost dialog after a loss of 1200 ms).
 * Answers the function that undoes all of it.
 */
export function registerAppHandlers(ws: AppSocket, deps: AppHandlerDeps): () => void {
	const stores: AppStores = {
		terminalMessages,
		focusedCorvane,
		unreadCounts,
		corvaneThinking,
		audio,
		isProcessingInput,
		secrets,
		currentConfigDir,
		condensingCorvanes,
		corvaneSummaries,
		corvaneTokenUsage,
		...deps.stores
	};
	const toast = deps.toast ?? toastStore;
	const modal = deps.modal ?? modalStore;
	const { texts } = deps;
	let lastWarnedGamePath: string | null = null;

	const later = (entry: ModalEntry) => setTimeout(() => modal.trigger(entry), CORE_DIALOG_DELAY_MS);
	const appendTerminal = (entry: TerminalEntry) => stores.terminalMessages.update((list) => [...list, entry]);
	const stopThinking = (name: string) =>
		stores.corvaneThinking.update((set) => {
			const next = new Set(set);
			next.delete(name);
			return next;
		});

	function examineGamelog(status: ScGamelogStatus | undefined): void {
		if (!status?.running || status.game_path_found) return;
		const path = status.game_path ?? '';
		if (path === lastWarnedGamePath) return;
		lastWarnedGamePath = path;
		toast.trigger({
			message: texts.star_citizen_folder_warning({ path: path || '""' }),
			type: 'warning',
			autohide: false,
			action: {
				label: texts.star_citizen_folder_warning_action(),
				response: () => void deps.navigate(GAMELOG_SETTINGS_PATH)
			}
		});
	}

	async function reloadCurrentConfig(): Promise<void> {
		let answer: Awaited<ReturnType<AppCore['getConfigDirs']>>;
		try {
			answer = await deps.core.getConfigDirs();
		} catch (error) {
			console.error('Failed to read configurations after config_loaded:', error);
			return;
		}
		stores.currentConfigDir.set(answer.current_config_dir);
		stores.focusedCorvane.set(null);
		stores.terminalMessages.set([]);
	}

	function onTaggedLog(message: LogMessage): void {
		const name = message.source_name;
		switch (message.tag) {
			case 'recording_started':
			case 'recording_stopped':
				stores.audio.update((state) => ({
					...state,
					isRecording: message.tag === 'recording_started',
					recordingCorvane: corvaneLabel(name)
				}));
				return;
			case 'playback_started':
			case 'playback_stopped': {
				const playing = message.tag === 'playback_started';
				stores.audio.update((state) => ({ ...state, isPlaying: playing, playingCorvane: corvaneLabel(name) }));
				stores.isProcessingInput.set(playing);
				if (playing && name) stopThinking(name);
				return;
			}
			case 'config_loaded':
				void reloadCurrentConfig();
				return;
			case 'secret_saved':
				emitUiSignal('secret_saved', message);
				return;
			case 'binding_unbound': {
				const data = (message.additional_data ?? {}) as {
					binding?: string;
					owner?: BindingOwner;
					taken_from?: BindingOwner;
				};
				toast.trigger({
					message: texts.binding_unbound({
						binding: data.binding ?? '',
						owner: bindingOwnerLabel(data.owner, texts),
						previous: bindingOwnerLabel(data.taken_from, texts)
					}),
					type: 'info',
					timeout: BINDING_TOAST_TIMEOUT_MS
				});
				void deps.invalidateAll();
				return;
			}
		}
	}

	function onLog(message: LogMessage): void {
		if (message.tag) {
			onTaggedLog(message);
			return;
		}
		const entry = toTerminalEntry(message);
		const name = entry.corvaneName;
		// Local-model lines run beside the conversation and must not pull the focus away.
		if (get(stores.focusedCorvane) !== null && name && entry.logType !== 'localmodel') stores.focusedCorvane.set(name);
		appendTerminal(entry);
		const focused = get(stores.focusedCorvane);
		if (focused !== null && name && name !== focused) {
			stores.unreadCounts.update((counts) => withKey(counts, name, (counts[name] ?? 0) + 1));
		}
		if (name && entry.source === 'corvane' && entry.logType !== 'filler') stopThinking(name);
	}

	const handlers: { [C in AppCommand]: (message: CoreMessageOf<C>) => void } = {
		toast(message) {
			const text = message.text ?? '';
			if (message.toast_type === 'error' && isStartFailure(text)) {
				appendTerminal({ message: text, logType: 'error', source: 'system', additional_data: {} });
				return;
			}
			toast.trigger({
				message: text,
				type: message.toast_type,
				timeout: CORE_TOAST_TIMEOUT_MS,
				autohide: message.toast_type !== 'error'
			});
		},
		skill_dialog(message) {
			later({ type: 'component', component: { ref: deps.skillDialog, props: { dialog: message } } });
		},
		prompt_secret(message) {
			const name = message.secret_name;
			if (get(stores.secrets)[name]) return;
			later({
				type: 'prompt',
				title: texts.prompt_secret_title({ requester: message.requester }),
				// The body is HTML and the name comes from a skill.
				body: texts.prompt_secret_body({ secret: escapeHtml(name) }),
				value: '',
				valueAttr: { type: 'password', required: true },
				response: (answer: unknown) => {
					if (typeof answer !== 'string' || answer === '') return;
					ws.sendCommand({ command: 'save_secret', secret_name: name, secret_value: answer });
					stores.secrets.update((all) => withKey(all, name, answer));
				}
			});
		},
		log: onLog,
		voice_activation_muted(message) {
			stores.audio.update((state) => ({ ...state, isMuted: message.muted }));
		},
		core_state_changed(message) {
			applyReadiness(message);
			if (message.state !== 'ready') return;
			if (!get(hasConnectedOnce)) hasConnectedOnce.set(true);
			modal.closeComponent('modalConnectionLost');
		},
		conversation_condensation(message) {
			const name = message.corvane_name;
			stores.condensingCorvanes.update((set) => {
				const next = new Set(set);
				if (message.status === 'started') next.add(name);
				else next.delete(name);
				return next;
			});
			const summary = message.summary_text;
			if (message.status !== 'started' && summary) {
				stores.corvaneSummaries.update((all) => withKey(all, name, summary));
			}
		},
		conversation_token_usage(message) {
			stores.corvaneTokenUsage.update((all) =>
				withKey(all, message.corvane_name, {
					prompt: message.prompt_tokens,
					completion: message.completion_tokens,
					history: message.history_tokens ?? 0,
					summary: message.summary_tokens ?? 0
				})
			);
		},
		skill_registered(message) {
			deps.skillVerdicts.update((all) => withKey(all, message.skill, message.outcome));
			void deps.trackEvent('Skill Registered', {
				skill: message.skill,
				version: message.version ?? '',
				origin: message.origin,
				outcome: message.outcome,
				api_version: message.api_version ?? '',
				id_hash: message.id_hash
			});
		},
		sc_gamelog_state_changed(message) {
			examineGamelog(message.status);
		}
	};

	const registered = Object.entries(handlers) as [AppCommand, CommandHandler<AppCommand>][];
	for (const [command, handler] of registered) ws.addCommandHandler(command, handler);

	deps.core.getScGamelogStatus().then(examineGamelog, () => {});

	const connectionLost: ModalEntry = {
		type: 'component',
		component: 'modalConnectionLost',
		response: (answer: unknown) => {
			if (answer !== true) modal.trigger(connectionLost);
		}
	};
	const stopWatching = watchConnectionLoss(
		ws,
		() => {
			modal.closeComponent('modalConnectionLost');
			modal.trigger(connectionLost);
		},
		() => {
			coreCrashed.set(false);
			announceClient(ws, deps.session);
		}
	);

	return () => {
		stopWatching();
		for (const [command, handler] of registered) ws.removeCommandHandler(command, handler);
	};
}
