import { get } from 'svelte/store';
import { toastStore, type ToastStore } from '$lib/kit/overlays';
import { addHandlers, type LogMessage, type MessageSocket } from '$lib/platform/connection';
import type { ConfigDir } from '$lib/platform/core/records/configuration';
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
	type TerminalEntry
} from './state';

export const CORE_TOAST_TIMEOUT_MS = 3000;

export interface WorkspaceDeps {
	core: { getConfigDirs(): Promise<{ current_config_dir: ConfigDir | null }> };
	toast?: Pick<ToastStore, 'trigger'>;
}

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

const appendTerminal = (entry: TerminalEntry) => terminalMessages.update((list) => [...list, entry]);

function stopThinking(name: string): void {
	corvaneThinking.update((set) => {
		const next = new Set(set);
		next.delete(name);
		return next;
	});
}

/** The core's messages about the conversations: log lines, recording and playback, toasts, summaries, tokens. */
export function register(ws: MessageSocket, deps: WorkspaceDeps): () => void {
	const toast = deps.toast ?? toastStore;

	async function reloadCurrentConfig(): Promise<void> {
		let answer: { current_config_dir: ConfigDir | null };
		try {
			answer = await deps.core.getConfigDirs();
		} catch (error) {
			console.error('Failed to read configurations after config_loaded:', error);
			return;
		}
		currentConfigDir.set(answer.current_config_dir);
		focusedCorvane.set(null);
		terminalMessages.set([]);
	}

	// Tagged lines never reach the terminal; the tags of other features are theirs.
	function onTaggedLog(message: LogMessage): void {
		const name = message.source_name;
		switch (message.tag) {
			case 'recording_started':
			case 'recording_stopped':
				audio.update((state) => ({
					...state,
					isRecording: message.tag === 'recording_started',
					recordingCorvane: corvaneLabel(name)
				}));
				return;
			case 'playback_started':
			case 'playback_stopped': {
				const playing = message.tag === 'playback_started';
				audio.update((state) => ({ ...state, isPlaying: playing, playingCorvane: corvaneLabel(name) }));
				isProcessingInput.set(playing);
				if (playing && name) stopThinking(name);
				return;
			}
			case 'config_loaded':
				void reloadCurrentConfig();
				return;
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
		if (get(focusedCorvane) !== null && name && entry.logType !== 'localmodel') focusedCorvane.set(name);
		appendTerminal(entry);
		const focused = get(focusedCorvane);
		if (focused !== null && name && name !== focused) {
			unreadCounts.update((counts) => withKey(counts, name, (counts[name] ?? 0) + 1));
		}
		if (name && entry.source === 'corvane' && entry.logType !== 'filler') stopThinking(name);
	}

	return addHandlers(ws, {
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
		log: onLog,
		voice_activation_muted(message) {
			audio.update((state) => ({ ...state, isMuted: message.muted }));
		},
		conversation_condensation(message) {
			const name = message.corvane_name;
			condensingCorvanes.update((set) => {
				const next = new Set(set);
				if (message.status === 'started') next.add(name);
				else next.delete(name);
				return next;
			});
			const summary = message.summary_text;
			if (message.status !== 'started' && summary) corvaneSummaries.update((all) => withKey(all, name, summary));
		},
		conversation_token_usage(message) {
			corvaneTokenUsage.update((all) =>
				withKey(all, message.corvane_name, {
					prompt: message.prompt_tokens,
					completion: message.completion_tokens,
					history: message.history_tokens ?? 0,
					summary: message.summary_tokens ?? 0
				})
			);
		}
	});
}
