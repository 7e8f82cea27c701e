// Records of the conversation, model and voice lists, previews, memories, audio library and avatars.
import type { CoreRecord, SoundConfig } from './configuration';

type Open<T> = T & CoreRecord;

export type LogTag =
	| 'recording_started'
	| 'recording_stopped'
	| 'playback_started'
	| 'playback_stopped'
	| 'unauthorized'
	| 'config_loaded'
	| 'secret_saved'
	| 'binding_unbound';

export interface BindingOwner extends CoreRecord {
	kind: string;
	corvane: string;
	config?: string;
}

export interface BenchmarkResult extends CoreRecord {
	label: string;
	execution_time_ms: number;
	formatted_execution_time: string;
	snapshots?: BenchmarkResult[];
}

export interface TokenRequestUsage extends CoreRecord {
	input_tokens: number;
	cached_tokens: number;
	output_tokens: number;
	tool_calls: string[];
}

export interface TokenUsage extends CoreRecord {
	input_tokens: number;
	cached_tokens: number;
	output_tokens: number;
	requests: TokenRequestUsage[];
}

export interface LogMessage extends CoreRecord {
	text: string;
	log_type: string;
	source?: 'system' | 'corvane' | 'user' | string;
	source_name?: string;
	skill_name?: string;
	corvane_name?: string;
	additional_data?: Open<{
		image_base64?: string;
		image_url?: string;
		memory_segments?: string[];
		binding?: string;
		owner?: BindingOwner;
		taken_from?: BindingOwner;
	}>;
	benchmark_result?: BenchmarkResult;
	token_usage?: TokenUsage;
	tag?: LogTag | string;
}

/** Multipart body of a chat message: one "images" part per attached file. */
export interface SendTextForm {
	text: string;
	corvane_name: string;
	images?: Blob[];
	[key: string]: unknown;
}

/** A multipart body the core defines. */
export type FormRecord = Record<string, unknown>;

export interface ModelId extends CoreRecord {
	id: string;
}

export interface GoogleModel extends CoreRecord {
	name?: string;
	displayName?: string;
}

export interface GroqModel extends ModelId {
	active?: boolean;
}

export interface MistralModel extends ModelId {
	name?: string;
	capabilities?: Open<{ function_calling?: boolean; vision?: boolean }>;
}

export interface OpenrouterModel extends ModelId {
	name: string;
	supported_parameters?: string[];
}

export interface OpenrouterModelEndpoints extends CoreRecord {
	endpoints: unknown[];
}

export interface ElevenlabsModel extends CoreRecord {
	model_id: string;
	name: string;
	supported_languages?: Open<{ language_id: string }>[];
}

export interface CorvaneTtsModels extends CoreRecord {
	models: Open<{ provider: 'azure' | 'inworld' | string; available: boolean; usage_factor: number }>[];
}

export interface CorvaneProModel extends CoreRecord {
	id: string;
	name: string;
	available?: boolean;
	is_default?: boolean;
	supports_tool_calling?: boolean;
	supports_vision?: boolean;
	max_tokens?: number;
	cost_factor?: number;
	long_conversation_cost_factor?: number;
}

export interface ModelMetadata extends CoreRecord {
	supports_vision?: boolean;
	supports_tool_calling?: boolean;
	supports_reasoning?: boolean;
	max_tokens?: number;
	max_input_tokens?: number;
	max_output_tokens?: number;
	input_cost_per_token?: number;
	output_cost_per_token?: number;
}

/** Entries whose value is not a record are ignored by readers. */
export type ModelMetadataMap = Record<string, ModelMetadata | unknown>;

export interface ElevenlabsVoice extends CoreRecord {
	id: string;
	name: string;
}

export interface HumeVoice extends ElevenlabsVoice {
	provider: string;
}

export interface OpenaiCompatibleVoice extends CoreRecord {
	id?: string;
	name?: string;
}

export interface PocketTtsVoice extends CoreRecord {
	id?: string;
	name?: string;
	languages?: string[];
}

export interface VoiceInfo extends CoreRecord {
	id: string;
	name: string;
	languages: string[];
	locale?: string;
	gender?: string;
	description?: string;
}

export interface VoicePreviewRequest extends CoreRecord {
	config: CoreRecord;
	sound_config: SoundConfig;
}

export type MemoryEntryType = 'fact' | 'open' | 'done' | 'episode';

export interface MemoryEntry extends CoreRecord {
	id: string;
	content: string;
	entry_type: MemoryEntryType | string;
	created_at: number;
}

export interface MemoryUpdate extends CoreRecord {
	content: string;
}

export interface AudioLibraryEntry extends CoreRecord {
	name: string;
	path: string;
}

export interface ElevenlabsSubscription extends CoreRecord {
	tier: string;
	character_count: number;
	character_limit: number;
	can_use_instant_voice_cloning: boolean;
	status: string;
}

export interface ImageStylePrompt extends CoreRecord {
	style: string;
	prompt: string;
}

export interface AvatarVariant extends CoreRecord {
	file_name: string;
	url: string;
	prompt: string;
	style: string;
	path: string;
}

export interface AvatarPromptRequest extends CoreRecord {
	corvane_name: string;
	style: string;
	wishes: string;
	refine: boolean;
}

export interface AvatarPromptAnswer extends CoreRecord {
	prompt: string;
}

export interface AvatarGenerationRequest extends CoreRecord {
	corvane_name: string;
	prompt: string;
	style: string;
	reference: string | null;
}

export interface BackstoryRequest extends CoreRecord {
	corvane_name: string;
	backstory: string;
}

export interface EnhancedBackstory extends CoreRecord {
	result: string;
	summary: string;
	model: string;
	prompt_tokens: number;
	completion_tokens: number;
}
