// Records of global settings, secrets, system information, Star Citizen, presets, HUD profiles and
// the local engines. Open to unknown keys like every core record.
import type { AudioDeviceInfo } from '$lib/kit/components/audioDevice';
import type { CoreRecord, InputBinding } from './configuration';

type Open<T> = T & CoreRecord;

export interface OtherLanguage extends CoreRecord {
	code: string;
	native: string;
	english_name: string;
	en: string;
	de: string;
	fr: string;
	es: string;
	aliases: string[];
}

/** What the settings page sends to choose a language, and what resolving a typed name answers. */
export interface OtherLanguageChoice extends CoreRecord {
	code: string;
	name?: string;
	english_name?: string;
}

export interface OtherLanguageResult extends CoreRecord {
	language: OtherLanguage | OtherLanguageChoice;
	stt_supported: boolean;
	inworld_supported: boolean;
	tts_provider: string;
	switched_corvanes: unknown[];
}

export interface ResolveLanguageRequest extends CoreRecord {
	text: string;
}

export interface PronunciationRule extends CoreRecord {
	written: string;
	spoken: string;
}

export interface Settings extends CoreRecord {
	spoken_language: string;
	other_language?: OtherLanguage | OtherLanguageChoice | null;
	voice_activation: Open<{
		enabled: boolean;
		mute_toggle_bindings: InputBinding[];
		listen_while_speaking?: boolean;
		sensitivity?: number;
		end_pause_ms?: number;
		max_utterance_s?: number;
		stop_words?: string[];
	}>;
	cancel_tts_bindings: InputBinding[];
	global_ptt_bindings: InputBinding[];
	show_token_count: boolean;
	debug_mode: boolean;
	streamer_mode: boolean;
	filler_responses: boolean;
	audio: Open<{ input: unknown | null; output: unknown | null }>;
	corvane_pro: Open<{ base_url: string }>;
	star_citizen: Open<{ plays: boolean | null; game_path: string }>;
	sc_gamelog: Open<{ enabled: boolean }>;
	sc_telemetry: Open<{ enabled: boolean }>;
	stt: Open<{
		provider: string;
		parakeet: Open<{
			run_locally: boolean;
			host: string;
			port: number | string;
			model: string;
			execution_provider: string;
		}>;
		parakeet_config: Open<{ temperature: number }>;
		presets: string[];
		vocabulary: string[];
	}>;
	pronunciation: Open<{ rules: PronunciationRule[]; presets: string[] }>;
	hud_server: Open<{ enabled: boolean; host: string; port: number | string; screen: unknown; framerate: number }>;
	decision_model: Open<{
		enabled: boolean;
		provider: string;
		openrouter: Open<{ model: string }>;
		server: Open<{ endpoint: string; model: string }>;
		corvane_choice: boolean;
		commands?: unknown;
		vocabulary?: unknown;
		skills?: unknown;
	}>;
	pocket_tts: Open<{
		enable: boolean;
		run_locally: boolean;
		host: string;
		port: number | string;
		quality: string;
		custom_model: string;
	}>;
	xvasynth: Open<{ enable: boolean; host: string; port: number | string; install_dir: string; process_device: string }>;
	llama_cpp: Open<{
		mode: string;
		gpu_backend: string;
		support_model: string;
		embed_model: string;
		support_cloud_model: string;
		n_ctx: number;
		n_threads: number;
		support_remote_host: string;
		support_remote_port: number | string;
		embed_remote_host: string;
		embed_remote_port: number | string;
	}>;
}

/** Secret name to value; always read and written whole. */
export type SecretsMap = Record<string, string>;

export interface StartupError extends CoreRecord {
	error_type: string;
	secret_name: string;
}

export interface SystemInfo extends CoreRecord {
	core: Open<{ version: string; is_dev: boolean; hud_supported: boolean; cuda_available: boolean; gpu_name: string }>;
	os: string;
}

export interface AudioDevice extends CoreRecord, AudioDeviceInfo {}

export interface MicStatus extends CoreRecord {
	muted?: boolean;
}

export interface MachineHash extends CoreRecord {
	machine_hash: string;
}

export interface ErrorReportingState extends CoreRecord {
	enabled: boolean | null;
}

export interface EngineTestResult extends CoreRecord {
	success: boolean;
	error?: string;
}

// The readiness model belongs to the connection stores that consume it.
export type { CoreReadiness, CoreState } from '$lib/platform/connection/readiness';

export interface SttVocabularyPreset extends CoreRecord {
	id: string;
	name: string;
	count: number;
}

export interface PronunciationPreset extends CoreRecord {
	id: string;
	name: string;
	count?: number;
}

export interface SttTestResult extends CoreRecord {
	text: string;
	best_score: number;
	duration_s: number;
	level: number;
	threshold: number;
	transcribe_ms: number;
}

export interface ScGamelogStatus extends CoreRecord {
	running: boolean;
	game_path_found: boolean;
	game_path: string;
	rules_problem?: 'unreachable' | 'invalid' | 'needs_update';
	rules_version?: string;
	rules_last_success?: number | string;
	error?: string;
	environments?: unknown[];
	active_environment?: unknown;
	maintainer?: Open<{ name: string; discord: string; url: string }>;
}

export interface ScTelemetryStatus extends CoreRecord {
	released: boolean;
	state: string;
	variable_managed: boolean;
	variable_set: boolean;
	vehicle?: string;
	error?: string;
	detail?: string;
}

export interface GameFolderCheck extends CoreRecord {
	path: string;
	exists?: boolean;
	environments: unknown[];
}

export interface StarCitizenFeature extends CoreRecord {
	kind: string;
	name: string;
	display_name?: string;
	enabled: boolean;
	requires: string[];
	star_citizen: boolean;
}

export interface StarCitizenSetup extends CoreRecord {
	game_folder: GameFolderCheck;
	corvanes: Open<{ config_dir: CoreRecord; corvane_file: CoreRecord; features: StarCitizenFeature[] }>[];
}

export interface HudProfileStyle extends CoreRecord {
	font_family: string;
	font_size: number;
	text_color: string;
	accent_color: string;
	bg_color: string;
	bg_opacity: number;
	opacity: number;
	border_radius: number;
	content_padding: number;
	typewriter_effect: boolean;
}

export interface HudFrame extends CoreRecord {
	align?: 'top' | 'center' | 'bottom';
}

export interface HudProfile extends CoreRecord {
	id: string;
	name: string;
	is_default: boolean;
	configs: string[];
	style: HudProfileStyle;
	chat: HudFrame;
	info: HudFrame;
	chat_flow: boolean;
	max_display_time: number;
	audio_stop_delay: number;
	display_tool_names: boolean;
	restore_info_items: boolean;
	user_name: string;
}

export interface HudProfileState extends CoreRecord {
	profiles: HudProfile[];
	active_profile_id: string;
	preview_profile_id: string | null;
	hud_available: boolean;
}

export interface HudProfileCreateRequest extends CoreRecord {
	name: string;
	copy_from: string;
}

export interface HudPreviewRequest extends CoreRecord {
	enabled: boolean;
}

export interface PocketTtsStatus extends CoreRecord {
	model: string;
	version: string;
	has_high_quality?: boolean;
	is_loading?: boolean;
	precompute_running: boolean;
	precompute_current: number;
	precompute_total: number;
	precompute_voice: string;
}

export interface PocketTtsModel extends CoreRecord {
	id: string;
	quality: string;
}

export interface PrecomputeResult extends CoreRecord {
	started: boolean;
	reason?: 'already running' | 'nothing to do' | 'model loading' | string;
	total?: number;
}

export interface LocalAiStatus extends CoreRecord {
	is_downloading: boolean;
	models_available: boolean;
	is_ready: boolean;
	embed_available: boolean;
	download_progress: Open<{ file?: string; pct?: number; downloaded_mb?: number; total_mb?: number }> | null;
}

export interface LocalAiDownload extends CoreRecord {
	success: boolean;
	is_downloading: boolean;
}

/** An entry of the local support and embed model lists, as the settings page reads it. */
export interface LocalAiModelOption extends CoreRecord {
	filename: string;
	label?: string;
	size_mb?: number;
	downloaded?: boolean;
	id?: string;
	name?: string;
	is_default?: boolean;
}

export interface CorvaneSupportModel extends CoreRecord {
	id: string;
	name: string;
	is_default?: boolean;
}

export interface ContextSizeRequest extends CoreRecord {
	host: string;
	port: number | string;
}

export interface ContextSizeResult extends CoreRecord {
	success: boolean;
	n_ctx?: number;
}

type RouteRef = Open<{ id: string; name?: string }>;

export interface CorvaneRoutes extends CoreRecord {
	stt?: RouteRef;
	tts?: RouteRef;
	image?: RouteRef;
	systemone?: RouteRef;
}

export interface DecisionModelOption extends CoreRecord {
	id: string;
	name: string;
	pricing?: Open<{ prompt?: unknown }>;
}

export interface PlaygroundChatRequest extends CoreRecord {
	system_message: string;
	user_message: string;
	temperature?: number;
	top_p?: number;
	top_k?: number;
	presence_penalty?: number;
	reasoning?: unknown;
	iterations?: number;
}

export interface PlaygroundChatResult extends CoreRecord {
	success: boolean;
	responses?: unknown[];
	benchmark?: unknown;
	error?: string;
}

export interface PlaygroundEmbedResult extends CoreRecord {
	success: boolean;
	embeddings?: unknown[];
	benchmark?: unknown;
	error?: string;
}

export interface PlaygroundBenchmarkResult extends CoreRecord {
	success: boolean;
	error?: string;
}

export interface PlaygroundPreset extends CoreRecord {
	name: string;
	temperature: number;
	top_p: number;
	top_k: number;
	presence_penalty: number;
}

export interface MemoryScenario extends CoreRecord {
	id: string;
}

export interface MemoryScenarioRequest extends CoreRecord {
	scenario_id: string;
	samples: number;
}

export interface MemoryScenarioResult extends CoreRecord {
	success: boolean;
	result?: unknown;
	error?: string;
}
