// Records of configurations, Corvanes, commands, skills and MCP servers. The core owns them: the UI
// changes fields and sends a record back whole, so every record stays open to keys it does not know.

export interface CoreRecord {
	[key: string]: unknown;
}

export interface ConfigDir extends CoreRecord {
	name: string;
	is_default: boolean;
	is_deleted: boolean;
}

export interface ConfigDirList extends CoreRecord {
	config_dirs: ConfigDir[];
	current_config_dir: ConfigDir;
}

export interface ConfigTemplate extends CoreRecord {
	name: string;
}

export interface ConfigEnvelope extends CoreRecord {
	config: CorvanesConfig;
}

export interface CorvanesConfig extends CoreRecord {
	corvanes: Record<string, CorvaneConfig>;
}

export interface CorvaneConfigFile extends CoreRecord {
	file: string;
	name: string;
	is_deleted: boolean;
	avatar: string;
}

export interface NewCorvaneTemplate extends CoreRecord {
	corvane_config: CorvaneConfig;
	avatar: string;
}

export interface CorvaneFileRef extends CoreRecord {
	config_dir: ConfigDir;
	corvane_file: CorvaneConfigFile;
}

export interface CorvaneSaveRequest extends CorvaneFileRef {
	corvane_config: CorvaneConfig;
}

export interface NewCorvaneRequest extends CoreRecord {
	config_dir: ConfigDir;
	corvane_config: CorvaneConfig;
}

export interface CorvaneDuplicateRequest extends CoreRecord {
	source_config_dir: ConfigDir;
	source_corvane_file: CorvaneConfigFile;
	target_config_dir: ConfigDir;
	new_name: string;
}

export interface ConfigDuplicateRequest extends CoreRecord {
	source_config_dir: ConfigDir;
	new_name: string;
}

export interface CommandCategory extends CoreRecord {
	id: string;
	name: string;
}

export interface CommandCategoryRequest extends CorvaneFileRef {
	category: CommandCategory;
}

export type InputDevice = 'keyboard' | 'mouse' | 'joystick';

export interface InputBinding extends CoreRecord {
	device: InputDevice;
	keys: { name: string; [key: string]: unknown }[];
	mouse_button?: string;
	joystick?: { guid: string; name: string; button: string | number; [key: string]: unknown };
}

export interface CorvanePrompts extends CoreRecord {
	system_prompt: string;
	backstory: string;
}

export interface CorvaneFeatures extends CoreRecord {
	conversation_provider: string;
	tts_provider: string;
	condense_conversation: boolean;
}

export interface SoundConfig extends CoreRecord {
	volume: number;
	play_beep: boolean;
	play_beep_apollo: boolean;
	effects: string[];
}

export interface VoiceRef extends CoreRecord {
	id: string;
	name: string;
}

export interface OpenaiSection extends CoreRecord {
	conversation_model?: string;
	base_url?: string;
	organization?: string;
	tts_voice?: string;
	tts_model?: string;
	tts_speed?: number;
	output_streaming?: boolean;
}

export interface ConversationModelSection extends CoreRecord {
	conversation_model?: string | null;
}

export interface LocalLlmSection extends ConversationModelSection {
	endpoint?: string;
}

export interface CorvaneProSection extends CoreRecord {
	conversation_deployment?: string;
	tts_provider?: 'azure' | 'inworld';
	azure?: { voice: string; output_streaming: boolean; [key: string]: unknown };
}

export interface TtsPromptFields {
	use_tts_prompt?: boolean;
	tts_prompt?: string;
	output_streaming?: boolean;
}

export interface ElevenlabsSection extends CoreRecord, TtsPromptFields {
	/** None once the user cleared the choice. */
	voice?: VoiceRef | null;
	model?: string;
	voice_settings?: {
		stability: number;
		similarity_boost: number;
		style: number;
		speed: number;
		use_speaker_boost: boolean;
		[key: string]: unknown;
	};
}

export interface HumeSection extends CoreRecord {
	voice?: (VoiceRef & { provider: string }) | null;
}

export interface InworldSection extends CoreRecord, TtsPromptFields {
	voice_id?: string;
	temperature?: number;
	audio_config?: { speaking_rate: number; [key: string]: unknown };
}

export interface EdgeTtsSection extends CoreRecord {
	voice?: string;
}

export interface XvasynthVoice extends CoreRecord {
	language: string;
	model_directory: string;
	voice_name: string;
}

export interface XvasynthSection extends CoreRecord {
	voice?: XvasynthVoice;
	pace?: number;
	use_cleanup?: boolean;
	use_super_resolution?: boolean;
}

export interface OpenaiCompatibleTtsSection extends CoreRecord, TtsPromptFields {
	api_key?: string;
	base_url?: string;
	voices_endpoint?: string;
	model?: string;
	voice?: string;
	speed?: number;
}

export interface PocketTtsSection extends CoreRecord {
	voice?: string | null;
	speed?: number;
	output_streaming?: boolean;
}

export interface CorvaneConfig extends CoreRecord {
	name: string;
	disabled?: boolean;
	is_voice_activation_default?: boolean;
	created_with_version?: string | null;
	prompts?: CorvanePrompts;
	features?: CorvaneFeatures;
	sound?: SoundConfig;
	record_bindings?: InputBinding[];
	persistent_memory?: boolean;
	hud?: { chat: boolean; info: boolean; [key: string]: unknown };
	commands?: CommandConfig[];
	command_categories?: CommandCategory[];
	skills?: SkillConfig[];
	discoverable_skills?: string[];
	disabled_skill_tools?: string[];
	discoverable_mcps?: string[];
	openai?: OpenaiSection;
	google?: ConversationModelSection;
	groq?: ConversationModelSection;
	cerebras?: ConversationModelSection;
	xai?: ConversationModelSection;
	openrouter?: ConversationModelSection;
	mistral?: ConversationModelSection;
	perplexity?: ConversationModelSection;
	local_llm?: LocalLlmSection;
	corvane_pro?: CorvaneProSection;
	elevenlabs?: ElevenlabsSection;
	hume?: HumeSection;
	inworld?: InworldSection;
	edge_tts?: EdgeTtsSection;
	xvasynth?: XvasynthSection;
	openai_compatible_tts?: OpenaiCompatibleTtsSection;
	pocket_tts?: PocketTtsSection;
}

/** The defaults page's record: the sections of a Corvane without its identity. */
export type DefaultsConfig = Omit<CorvaneConfig, 'name'> & CoreRecord;

export interface CommandConfig extends CoreRecord {
	name: string;
	description: string;
	additional_context?: string;
	instant_activation?: string[];
	force_instant_activation?: boolean;
	responses?: string[];
	actions: CommandAction[];
	is_system_command?: boolean;
	category_id?: string | null;
}

export interface KeyboardAction extends CoreRecord {
	hotkey: string;
	hotkey_codes?: number[];
	hold?: number;
	press?: boolean;
	release?: boolean;
}

export interface MouseAction extends CoreRecord {
	button?: string;
	move?: [number, number];
	move_to?: [number, number];
	scroll?: number;
	hold?: number;
}

export interface JoystickAction extends CoreRecord {
	button: string | number;
	guid: string;
	name: string;
}

export interface AudioFileRef extends CoreRecord {
	name: string;
	path: string;
}

export interface AudioAction extends CoreRecord {
	files: AudioFileRef[];
	volume?: number;
	wait?: boolean;
	resume?: boolean;
	stop?: boolean;
}

export interface SkillActionCall extends CoreRecord {
	skill_name: string;
	function_name: string;
	parameters: Record<string, unknown>;
}

/** One step of a command: exactly one of the keys is set. */
export interface CommandAction extends CoreRecord {
	keyboard?: KeyboardAction;
	mouse?: MouseAction;
	joystick?: JoystickAction;
	audio?: AudioAction;
	write?: string;
	wait?: number;
	skill_action?: SkillActionCall;
}

export interface AvailableSkillAction extends CoreRecord {
	skill_name: string;
	function_name: string;
	label?: string;
	description: string;
	parameters_schema: {
		properties?: Record<string, { type?: string; enum?: unknown[]; [key: string]: unknown }>;
		[key: string]: unknown;
	};
}

export type CustomPropertyType =
	| 'textarea'
	| 'string'
	| 'directory'
	| 'file'
	| 'color'
	| 'voice_selection'
	| 'number'
	| 'range_slider'
	| 'single_select'
	| 'boolean'
	| 'slider'
	| 'audio_files'
	| 'audio_device';

export interface CustomProperty extends CoreRecord {
	id: string;
	name: string;
	hint?: string;
	property_type: CustomPropertyType | string;
	value: unknown;
	required?: boolean;
	group?: string;
	options?: unknown[];
}

export interface VoiceSelection extends CoreRecord {
	provider: string;
	voice: string | CoreRecord;
	subprovider?: string;
}

export interface SkillConfig extends CoreRecord {
	name: string;
	display_name?: string;
	description?: string;
	author?: string;
	tags?: string[];
	requires?: string[];
	custom_properties?: CustomProperty[];
	property_groups?: unknown[];
	prompt?: string;
	examples?: string[];
	hint?: string;
	discovery_keywords?: string[];
}

export interface SkillInfo extends CoreRecord {
	name: string;
	folder_name?: string;
	is_custom?: boolean;
	is_local?: boolean;
	logo?: string;
	tools?: { name: string; description: string; [key: string]: unknown }[];
	config?: SkillConfig;
}

export interface CorvaneSkillEntry extends CoreRecord {
	skill: SkillInfo;
	is_enabled: boolean;
}

export interface MissingSkill extends CoreRecord {
	name: string;
}

export interface SkillVerdict extends CoreRecord {
	skill: string;
	outcome: string;
}

export type McpTransport = 'http' | 'sse' | 'stdio';
export type McpAuth = 'none' | 'api_key' | 'oauth';

export interface McpServerConfig extends CoreRecord {
	name: string;
	display_name: string;
	description?: string | null;
	type: McpTransport;
	url?: string | null;
	command?: string | null;
	args?: string[] | null;
	env?: Record<string, string> | null;
	headers?: Record<string, string> | null;
	timeout?: number | null;
	discovery_keywords?: string[] | null;
	version?: string | null;
	auth?: McpAuth;
	oauth_client_id?: string | null;
	oauth_scopes?: string[] | null;
	disabled_tools?: string[] | null;
	discoverable_by_default?: boolean;
}

export interface McpOauthState extends CoreRecord {
	is_authorized: boolean;
	is_expired: boolean;
	can_refresh: boolean;
}

export interface McpServerEntry extends CoreRecord {
	config: McpServerConfig;
	is_enabled: boolean;
	is_connected: boolean;
	error?: string;
	tools: { name: string; description?: string; is_enabled?: boolean; [key: string]: unknown }[];
	oauth?: McpOauthState;
}

export interface McpActionResult extends CoreRecord {
	success: boolean;
	error?: string;
	authorization_url?: string;
}
