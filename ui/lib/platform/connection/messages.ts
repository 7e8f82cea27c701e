// The messages of the core's "/ws" socket. Every frame is one JSON object whose "command" names it; the other
// fields stand beside it. Records the UI only passes on are typed loosely here; their owners type them fully.
import type { CoreReadiness } from './readiness';

type Loose = Record<string, unknown>;

export interface LogMessage {
	text: string;
	log_type: string;
	source?: string;
	source_name?: string;
	skill_name?: string;
	corvane_name?: string;
	additional_data?: Loose;
	benchmark_result?: Loose;
	token_usage?: Loose;
	tag?: string;
}

export interface ScGamelogStatus {
	running?: boolean;
	game_path_found?: boolean;
	game_path?: string;
	[field: string]: unknown;
}

export interface ToastMessage {
	command: 'toast';
	toast_type: string;
	text: string;
}
export interface LogCommandMessage extends LogMessage {
	command: 'log';
}
export interface PromptSecretMessage {
	command: 'prompt_secret';
	secret_name: string;
	requester: string;
}
export interface VoiceActivationMutedMessage {
	command: 'voice_activation_muted';
	muted: boolean;
}
export interface CoreStateChangedMessage extends CoreReadiness {
	command: 'core_state_changed';
}
export interface ConversationCondensationMessage {
	command: 'conversation_condensation';
	status: string;
	corvane_name: string;
	summary_text?: string | null;
}
export interface ConversationTokenUsageMessage {
	command: 'conversation_token_usage';
	corvane_name: string;
	prompt_tokens: number;
	completion_tokens: number;
	history_tokens?: number;
	summary_tokens?: number;
}
export interface SkillDialogMessage {
	command: 'skill_dialog';
	title: string;
	text: string;
	image?: string | null;
}
export interface SkillRegisteredMessage {
	command: 'skill_registered';
	skill: string;
	version?: string | null;
	origin: string;
	outcome: string;
	api_version?: string | null;
	id_hash: string;
}
export interface ScGamelogStateChangedMessage {
	command: 'sc_gamelog_state_changed';
	status: ScGamelogStatus;
}
export interface ScTelemetryStateChangedMessage {
	command: 'sc_telemetry_state_changed';
	status: Loose;
}
export interface ActionsRecordedMessage {
	command: 'actions_recorded';
	actions: Loose[];
	binding: Loose;
}
export interface AudioLibraryPlaybackFinishedMessage {
	command: 'audio_library_playback_finished';
	audio_file: { name: string; path: string };
}
export interface HudProfilesChangedMessage {
	command: 'hud_profiles_changed';
	state: Loose;
}
export interface McpStateChangedMessage {
	command: 'mcp_state_changed';
	corvane_name: string;
}
export interface McpOauthStateChangedMessage {
	command: 'mcp_oauth_state_changed';
	mcp_name: string;
	is_authorized: boolean;
	error?: string | null;
}
export interface SttVocabularyChangedMessage {
	command: 'stt_vocabulary_changed';
	vocabulary: string[];
}

export type CoreMessage =
	| ToastMessage
	| LogCommandMessage
	| PromptSecretMessage
	| VoiceActivationMutedMessage
	| CoreStateChangedMessage
	| ConversationCondensationMessage
	| ConversationTokenUsageMessage
	| SkillDialogMessage
	| SkillRegisteredMessage
	| ScGamelogStateChangedMessage
	| ScTelemetryStateChangedMessage
	| ActionsRecordedMessage
	| AudioLibraryPlaybackFinishedMessage
	| HudProfilesChangedMessage
	| McpStateChangedMessage
	| McpOauthStateChangedMessage
	| SttVocabularyChangedMessage;

export type CoreCommand = CoreMessage['command'];
export type CoreMessageOf<C extends CoreCommand> = Extract<CoreMessage, { command: C }>;

export type RecordingType = 'single' | 'macro' | 'macro_advanced';
export type RecordingDevice = 'keyboard' | 'mouse' | 'joystick';

export type ClientMessage =
	| { command: 'client_ready' }
	| { command: 'client_logged_in'; account_name: string; user_id?: string }
	| { command: 'client_logged_out' }
	| { command: 'save_secret'; secret_name: string; secret_value: string; show_message?: boolean }
	| { command: 'record_keyboard_actions'; recording_type: RecordingType }
	| { command: 'record_mouse_actions' }
	| { command: 'record_joystick_actions' }
	| { command: 'stop_recording'; recording_type: RecordingType; recording_device: RecordingDevice; add_key?: string };

export type ClientCommand = ClientMessage['command'];
