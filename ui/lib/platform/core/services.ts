// Generated from operations.json by generate.mjs; edit the table and regenerate.
import type { CancellablePromise } from './CancellablePromise';
import { CoreApiConfig } from './coreApiConfig';
import type {
	AudioDevice,
	AudioLibraryEntry,
	AvailableSkillAction,
	AvatarGenerationRequest,
	AvatarPromptAnswer,
	AvatarPromptRequest,
	AvatarVariant,
	BackstoryRequest,
	CommandCategoryRequest,
	ConfigDir,
	ConfigDirList,
	ConfigDuplicateRequest,
	ConfigEnvelope,
	ConfigTemplate,
	ContextSizeRequest,
	ContextSizeResult,
	CoreReadiness,
	CorvaneConfigFile,
	CorvaneDuplicateRequest,
	CorvaneFileRef,
	CorvaneProModel,
	CorvaneRoutes,
	CorvaneSaveRequest,
	CorvaneSkillEntry,
	CorvaneSupportModel,
	CorvaneTtsModels,
	DecisionModelOption,
	DefaultsConfig,
	ElevenlabsModel,
	ElevenlabsSubscription,
	ElevenlabsVoice,
	EngineTestResult,
	EnhancedBackstory,
	ErrorReportingState,
	FormRecord,
	GameFolderCheck,
	GoogleModel,
	GroqModel,
	HudPreviewRequest,
	HudProfile,
	HudProfileCreateRequest,
	HudProfileState,
	HumeVoice,
	ImageStylePrompt,
	LocalAiDownload,
	LocalAiModelOption,
	LocalAiStatus,
	MachineHash,
	McpActionResult,
	McpServerConfig,
	McpServerEntry,
	MemoryEntry,
	MemoryScenario,
	MemoryScenarioRequest,
	MemoryScenarioResult,
	MemoryUpdate,
	MicStatus,
	MissingSkill,
	MistralModel,
	ModelId,
	ModelMetadata,
	ModelMetadataMap,
	NewCorvaneRequest,
	NewCorvaneTemplate,
	OpenaiCompatibleTtsSection,
	OpenaiCompatibleVoice,
	OpenrouterModel,
	OpenrouterModelEndpoints,
	OtherLanguage,
	OtherLanguageChoice,
	OtherLanguageResult,
	PlaygroundBenchmarkResult,
	PlaygroundChatRequest,
	PlaygroundChatResult,
	PlaygroundEmbedResult,
	PlaygroundPreset,
	PocketTtsModel,
	PocketTtsStatus,
	PocketTtsVoice,
	PrecomputeResult,
	PronunciationPreset,
	PronunciationRule,
	ResolveLanguageRequest,
	ScGamelogStatus,
	ScTelemetryStatus,
	SecretsMap,
	SendTextForm,
	Settings,
	SkillInfo,
	SkillVerdict,
	SoundConfig,
	StarCitizenSetup,
	StartupError,
	SttTestResult,
	SttVocabularyPreset,
	SystemInfo,
	VoiceInfo,
	VoicePreviewRequest
} from './records';
import { request } from './request';

export class ConfigService {
	/** GET /configs */
	public static getConfigDirs(): CancellablePromise<ConfigDirList> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/configs'
		});
	}

	/** GET /configs/templates */
	public static getConfigTemplates(): CancellablePromise<ConfigTemplate[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/configs/templates'
		});
	}

	/** GET /config */
	public static getConfig({ configName }: {
		configName?: string | null;
	} = {}): CancellablePromise<ConfigEnvelope> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/config',
			query: { config_name: configName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /config */
	public static loadConfig({ requestBody }: {
		requestBody: ConfigDir;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/config',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** DELETE /config */
	public static deleteConfig({ requestBody }: {
		requestBody: ConfigDir;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'DELETE',
			url: '/config',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /config-dir-path */
	public static getConfigDirPath({ configName }: {
		configName?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/config-dir-path',
			query: { config_name: configName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /config/corvanes */
	public static getCorvanesConfigFiles({ configName }: {
		configName?: string | null;
	} = {}): CancellablePromise<CorvaneConfigFile[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/config/corvanes',
			query: { config_name: configName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /config/new-corvane */
	public static getNewCorvanesTemplate(): CancellablePromise<NewCorvaneTemplate> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/config/new-corvane'
		});
	}

	/** POST /config/new-corvane */
	public static addNewCorvane({ avatar, requestBody }: {
		avatar?: string | null;
		requestBody: NewCorvaneRequest;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/config/new-corvane',
			query: { avatar },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /config/corvane/default */
	public static setDefaultCorvane({ corvaneName, requestBody }: {
		corvaneName?: string | null;
		requestBody: ConfigDir;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/config/corvane/default',
			query: { corvane_name: corvaneName },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** DELETE /config/corvane */
	public static deleteCorvaneConfig({ requestBody }: {
		requestBody: CorvaneFileRef;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'DELETE',
			url: '/config/corvane',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /config/corvane/duplicate */
	public static duplicateCorvane({ requestBody }: {
		requestBody: CorvaneDuplicateRequest;
	}): CancellablePromise<CorvaneFileRef> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/config/corvane/duplicate',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /config/corvane/restore-defaults */
	public static restoreCorvaneDefaults({ requestBody }: {
		requestBody: CorvaneFileRef;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/config/corvane/restore-defaults',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /config/corvane/restore-voice-defaults */
	public static restoreCorvaneVoiceDefaults({ requestBody }: {
		requestBody: CorvaneFileRef;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/config/corvane/restore-voice-defaults',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /config/corvane/can-restore-defaults */
	public static canRestoreCorvaneDefaults({ requestBody }: {
		requestBody: CorvaneFileRef;
	}): CancellablePromise<boolean> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/config/corvane/can-restore-defaults',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /config/create */
	public static createConfig({ configName, requestBody }: {
		configName?: string | null;
		requestBody?: unknown;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/config/create',
			query: { config_name: configName },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /config/duplicate */
	public static duplicateConfig({ requestBody }: {
		requestBody: ConfigDuplicateRequest;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/config/duplicate',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /config/rename */
	public static renameConfig({ newName, requestBody }: {
		newName?: string | null;
		requestBody: ConfigDir;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/config/rename',
			query: { new_name: newName },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /config/default */
	public static setDefaultConfig({ requestBody }: {
		requestBody: ConfigDir;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/config/default',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /config/save-corvane */
	public static saveCorvaneConfig({ silent = false, skipConfigValidation = true, setVoiceActivationDefault = false, requestBody }: {
		silent?: boolean | null;
		skipConfigValidation?: boolean | null;
		setVoiceActivationDefault?: boolean | null;
		requestBody: CorvaneSaveRequest;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/config/save-corvane',
			query: { silent, skip_config_validation: skipConfigValidation, set_voice_activation_default: setVoiceActivationDefault },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /config/save-commands */
	public static saveCommands({ corvaneName, silent = true }: {
		corvaneName?: string | null;
		silent?: boolean | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/config/save-commands',
			query: { corvane_name: corvaneName, silent },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /available-skills */
	public static getAvailableSkills(): CancellablePromise<SkillInfo[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/available-skills'
		});
	}

	/** GET /corvane-skills */
	public static getCorvaneSkills({ configName, corvaneName }: {
		configName?: string | null;
		corvaneName?: string | null;
	} = {}): CancellablePromise<CorvaneSkillEntry[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/corvane-skills',
			query: { config_name: configName, corvane_name: corvaneName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /corvane-skills/missing */
	public static getMissingCorvaneSkills({ configName, corvaneName }: {
		configName?: string | null;
		corvaneName?: string | null;
	} = {}): CancellablePromise<MissingSkill[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/corvane-skills/missing',
			query: { config_name: configName, corvane_name: corvaneName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /skill-verdicts */
	public static getSkillVerdicts(): CancellablePromise<SkillVerdict[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/skill-verdicts'
		});
	}

	/** POST /corvane-skills/toggle */
	public static toggleCorvaneSkill({ skillName, enabled, requestBody }: {
		skillName?: string | null;
		enabled?: boolean | null;
		requestBody: CorvaneFileRef;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/corvane-skills/toggle',
			query: { skill_name: skillName, enabled },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /corvane-command-actions */
	public static getCorvaneCommandActions({ configName, corvaneName }: {
		configName?: string | null;
		corvaneName?: string | null;
	} = {}): CancellablePromise<AvailableSkillAction[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/corvane-command-actions',
			query: { config_name: configName, corvane_name: corvaneName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** DELETE /custom-skills */
	public static uninstallSkill({ skillName }: {
		skillName?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'DELETE',
			url: '/custom-skills',
			query: { skill_name: skillName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /corvane-mcps */
	public static getCorvaneMcps({ configName, corvaneName }: {
		configName?: string | null;
		corvaneName?: string | null;
	} = {}): CancellablePromise<McpServerEntry[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/corvane-mcps',
			query: { config_name: configName, corvane_name: corvaneName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /corvane-mcps/toggle */
	public static toggleCorvaneMcp({ mcpName, enabled, requestBody }: {
		mcpName?: string | null;
		enabled?: boolean | null;
		requestBody: CorvaneFileRef;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/corvane-mcps/toggle',
			query: { mcp_name: mcpName, enabled },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /corvane-mcps/connect */
	public static connectCorvaneMcp({ mcpName, requestBody }: {
		mcpName?: string | null;
		requestBody: CorvaneFileRef;
	}): CancellablePromise<McpActionResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/corvane-mcps/connect',
			query: { mcp_name: mcpName },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /mcp-servers */
	public static saveMcpServer({ requestBody }: {
		requestBody: McpServerConfig;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/mcp-servers',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** DELETE /mcp-servers */
	public static deleteMcpServer({ mcpName }: {
		mcpName?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'DELETE',
			url: '/mcp-servers',
			query: { mcp_name: mcpName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /mcp-servers/tools/toggle */
	public static toggleMcpServerTool({ mcpName, toolName, enabled }: {
		mcpName?: string | null;
		toolName?: string | null;
		enabled?: boolean | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/mcp-servers/tools/toggle',
			query: { mcp_name: mcpName, tool_name: toolName, enabled },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /mcp-servers/oauth/authorize */
	public static authorizeMcpServer({ mcpName }: {
		mcpName?: string | null;
	} = {}): CancellablePromise<McpActionResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/mcp-servers/oauth/authorize',
			query: { mcp_name: mcpName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /mcp-servers/oauth/status */
	public static getMcpOauthStatus({ mcpName }: {
		mcpName?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/mcp-servers/oauth/status',
			query: { mcp_name: mcpName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** DELETE /mcp-servers/oauth */
	public static revokeMcpOauth({ mcpName }: {
		mcpName?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'DELETE',
			url: '/mcp-servers/oauth',
			query: { mcp_name: mcpName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /config/defaults */
	public static getDefaultsConfig(): CancellablePromise<DefaultsConfig> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/config/defaults'
		});
	}

	/** POST /config/defaults */
	public static saveDefaultsConfig({ silent = false, skipConfigValidation = true, requestBody }: {
		silent?: boolean | null;
		skipConfigValidation?: boolean | null;
		requestBody: DefaultsConfig;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/config/defaults',
			query: { silent, skip_config_validation: skipConfigValidation },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /config/corvane/command-category */
	public static addCommandCategory({ requestBody }: {
		requestBody: CommandCategoryRequest;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/config/corvane/command-category',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** PATCH /config/corvane/command-category */
	public static updateCommandCategory({ requestBody }: {
		requestBody: CommandCategoryRequest;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'PATCH',
			url: '/config/corvane/command-category',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** DELETE /config/corvane/command-category */
	public static deleteCommandCategory({ categoryId, requestBody }: {
		categoryId?: string | null;
		requestBody: CorvaneFileRef;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'DELETE',
			url: '/config/corvane/command-category',
			query: { category_id: categoryId },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}
}

export class CoreService {
	/** GET /audio-devices */
	public static getAudioDevices(): CancellablePromise<AudioDevice[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/audio-devices'
		});
	}

	/** POST /voice-activation/mute */
	public static startVoiceRecognition({ mute, adjustForAmbientNoise }: {
		mute?: boolean | null;
		adjustForAmbientNoise?: boolean | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/voice-activation/mute',
			query: { mute, adjust_for_ambient_noise: adjustForAmbientNoise },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /voice-activation/status */
	public static getMicStatus(): CancellablePromise<MicStatus> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/voice-activation/status'
		});
	}

	/** GET /sc-gamelog/status */
	public static getScGamelogStatus(): CancellablePromise<ScGamelogStatus> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/sc-gamelog/status'
		});
	}

	/** GET /sc-telemetry/status */
	public static getScTelemetryStatus(): CancellablePromise<ScTelemetryStatus> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/sc-telemetry/status'
		});
	}

	/** GET /star-citizen/game-folder */
	public static checkStarCitizenGameFolder({ path }: {
		path?: string | null;
	} = {}): CancellablePromise<GameFolderCheck> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/star-citizen/game-folder',
			query: { path },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /star-citizen/setup */
	public static getStarCitizenSetup(): CancellablePromise<StarCitizenSetup> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/star-citizen/setup'
		});
	}

	/** POST /star-citizen/plays */
	public static setPlaysStarCitizen({ plays }: {
		plays?: boolean | null;
	} = {}): CancellablePromise<StarCitizenSetup> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/star-citizen/plays',
			query: { plays },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /stt/vocabulary/presets */
	public static getSttVocabularyPresets(): CancellablePromise<SttVocabularyPreset[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/stt/vocabulary/presets'
		});
	}

	/** GET /stt/vocabulary/presets/{preset_id} */
	public static getSttVocabularyPreset({ presetId }: {
		presetId: string;
	}): CancellablePromise<string[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/stt/vocabulary/presets/{preset_id}',
			path: { preset_id: presetId },
			errors: { 422: 'Validation Error' }
		});
	}

	/** PUT /stt/vocabulary/presets/{preset_id} */
	public static putSttVocabularyPreset({ presetId, requestBody }: {
		presetId: string;
		requestBody: string[];
	}): CancellablePromise<string[]> {
		return request(CoreApiConfig, {
			method: 'PUT',
			url: '/stt/vocabulary/presets/{preset_id}',
			path: { preset_id: presetId },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /tts/pronunciation/presets */
	public static getPronunciationPresets(): CancellablePromise<PronunciationPreset[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/tts/pronunciation/presets'
		});
	}

	/** GET /tts/pronunciation/presets/{preset_id} */
	public static getPronunciationPreset({ presetId }: {
		presetId: string;
	}): CancellablePromise<PronunciationRule[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/tts/pronunciation/presets/{preset_id}',
			path: { preset_id: presetId },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /spoken_language/others */
	public static getOtherLanguages(): CancellablePromise<OtherLanguage[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/spoken_language/others'
		});
	}

	/** POST /spoken_language/resolve */
	public static resolveOtherLanguage({ requestBody }: {
		requestBody: ResolveLanguageRequest;
	}): CancellablePromise<OtherLanguageChoice | null> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/spoken_language/resolve',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /spoken_language/other */
	public static setOtherLanguage({ requestBody }: {
		requestBody: OtherLanguageChoice;
	}): CancellablePromise<OtherLanguageResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/spoken_language/other',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /stt/test/start */
	public static startSttTest(): CancellablePromise<boolean> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/stt/test/start'
		});
	}

	/** POST /stt/test/stop */
	public static stopSttTest(): CancellablePromise<SttTestResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/stt/test/stop'
		});
	}

	/** GET /startup-errors */
	public static getStartupErrors(): CancellablePromise<StartupError[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/startup-errors'
		});
	}

	/** POST /stop-playback */
	public static stopPlayback(): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/stop-playback'
		});
	}

	/** POST /send-text-to-corvane */
	public static sendTextToCorvane({ formData }: {
		formData: SendTextForm;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/send-text-to-corvane',
			formData,
			mediaType: 'multipart/form-data',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /start-recording-for-corvane */
	public static startRecordingForCorvane({ corvaneName }: {
		corvaneName?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/start-recording-for-corvane',
			query: { corvane_name: corvaneName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /stop-recording-for-corvane */
	public static stopRecordingForCorvane({ corvaneName }: {
		corvaneName?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/stop-recording-for-corvane',
			query: { corvane_name: corvaneName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /ask-corvane-conversation-provider */
	public static askCorvaneConversationProvider({ corvaneName, requestBody }: {
		corvaneName?: string | null;
		requestBody: unknown;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/ask-corvane-conversation-provider',
			query: { corvane_name: corvaneName },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /generate-image */
	public static generateImage({ text, corvaneName }: {
		text?: string | null;
		corvaneName?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/generate-image',
			query: { text, corvane_name: corvaneName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /image-style-prompts */
	public static getImageStylePrompts(): CancellablePromise<ImageStylePrompt[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/image-style-prompts'
		});
	}

	/** POST /avatar-prompt */
	public static writeAvatarPrompt({ requestBody }: {
		requestBody: AvatarPromptRequest;
	}): CancellablePromise<AvatarPromptAnswer> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/avatar-prompt',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /avatar-variants */
	public static getAvatarVariants({ corvaneName }: {
		corvaneName?: string | null;
	} = {}): CancellablePromise<AvatarVariant[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/avatar-variants',
			query: { corvane_name: corvaneName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /avatar-variants */
	public static generateAvatarVariant({ requestBody }: {
		requestBody: AvatarGenerationRequest;
	}): CancellablePromise<AvatarVariant> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/avatar-variants',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** DELETE /avatar-variants */
	public static deleteAvatarVariant({ corvaneName, fileName }: {
		corvaneName?: string | null;
		fileName?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'DELETE',
			url: '/avatar-variants',
			query: { corvane_name: corvaneName, file_name: fileName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /send-audio-to-corvane */
	public static sendAudioToCorvane({ corvaneName, formData }: {
		corvaneName?: string | null;
		formData: FormRecord;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/send-audio-to-corvane',
			query: { corvane_name: corvaneName },
			formData,
			mediaType: 'multipart/form-data',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /reset-conversation-history */
	public static resetConversationHistory({ corvaneName }: {
		corvaneName?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/reset-conversation-history',
			query: { corvane_name: corvaneName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /condense-conversation */
	public static condenseConversation({ corvaneName }: {
		corvaneName?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/condense-conversation',
			query: { corvane_name: corvaneName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /corvane-context */
	public static getCorvaneContext({ corvaneName }: {
		corvaneName?: string | null;
	} = {}): CancellablePromise<string> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/corvane-context',
			query: { corvane_name: corvaneName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /corvane-conversation */
	public static getCorvaneConversation({ corvaneName, stripNulls = true }: {
		corvaneName?: string | null;
		stripNulls?: boolean | null;
	} = {}): CancellablePromise<unknown[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/corvane-conversation',
			query: { corvane_name: corvaneName, strip_nulls: stripNulls },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /xvasynth/start */
	public static startXvasynth(): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/xvasynth/start'
		});
	}

	/** POST /xvasynth/stop */
	public static stopXvasynth(): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/xvasynth/stop'
		});
	}

	/** GET /xvsynth/model_dirs */
	public static getXvasynthModelDirs(): CancellablePromise<string[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/xvsynth/model_dirs'
		});
	}

	/** GET /xvsynth/voices */
	public static getXvasynthVoices({ modelDirectory }: {
		modelDirectory?: string | null;
	} = {}): CancellablePromise<string[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/xvsynth/voices',
			query: { model_directory: modelDirectory },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /pocket_tts/start */
	public static startPocketTts(): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/pocket_tts/start'
		});
	}

	/** POST /pocket_tts/stop */
	public static stopPocketTts(): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/pocket_tts/stop'
		});
	}

	/** GET /pocket_tts/status */
	public static getPocketTtsStatus(): CancellablePromise<PocketTtsStatus> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/pocket_tts/status'
		});
	}

	/** GET /pocket_tts/models */
	public static getPocketTtsModels(): CancellablePromise<PocketTtsModel[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/pocket_tts/models'
		});
	}

	/** GET /models/corvane-pro */
	public static getCorvaneProModels(): CancellablePromise<CorvaneProModel[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/corvane-pro'
		});
	}

	/** GET /models/corvane-pro/support */
	public static getCorvaneSupportModels(): CancellablePromise<CorvaneSupportModel[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/corvane-pro/support'
		});
	}

	/** GET /models/corvane-pro/routes */
	public static getCorvaneRoutes(): CancellablePromise<CorvaneRoutes> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/corvane-pro/routes'
		});
	}

	/** GET /models/corvane-pro/tts */
	public static getCorvaneTtsModels(): CancellablePromise<CorvaneTtsModels> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/corvane-pro/tts'
		});
	}

	/** POST /local-ai/enhance-backstory */
	public static apiEnhanceBackstory({ requestBody }: {
		requestBody: BackstoryRequest;
	}): CancellablePromise<EnhancedBackstory> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/local-ai/enhance-backstory',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /audio-library/generate-sfx/elevenlabs */
	public static generateSfxElevenlabs({ prompt, path, name, durationSeconds, promptInfluence }: {
		prompt?: string | null;
		path?: string | null;
		name?: string | null;
		durationSeconds?: number | null;
		promptInfluence?: number | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/audio-library/generate-sfx/elevenlabs',
			query: { prompt, path, name, duration_seconds: durationSeconds, prompt_influence: promptInfluence },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /elevenlabs/subscription-data */
	public static getElevenlabsSubscriptionData(): CancellablePromise<ElevenlabsSubscription> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/elevenlabs/subscription-data'
		});
	}

	/** POST /settings/test/parakeet */
	public static testParakeet(): CancellablePromise<EngineTestResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings/test/parakeet'
		});
	}

	/** POST /settings/test/xvasynth */
	public static testXvasynth(): CancellablePromise<EngineTestResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings/test/xvasynth'
		});
	}

	/** POST /settings/test/pocket-tts */
	public static testPocketTts(): CancellablePromise<EngineTestResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings/test/pocket-tts'
		});
	}

	/** POST /settings/test/local-ai-support */
	public static testLocalAiSupport(): CancellablePromise<EngineTestResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings/test/local-ai-support'
		});
	}

	/** POST /settings/test/local-ai-embed */
	public static testLocalAiEmbed(): CancellablePromise<EngineTestResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings/test/local-ai-embed'
		});
	}

	/** POST /settings/test/hud-server */
	public static testHudServer(): CancellablePromise<EngineTestResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings/test/hud-server'
		});
	}

	/** POST /settings/test/openai-compatible-tts */
	public static testOpenaiCompatibleTts({ requestBody }: {
		requestBody: OpenaiCompatibleTtsSection;
	}): CancellablePromise<EngineTestResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings/test/openai-compatible-tts',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /settings/test/decision-model */
	public static testDecisionModel(): CancellablePromise<EngineTestResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings/test/decision-model'
		});
	}

	/** POST /pocket_tts/preload_voice */
	public static preloadPocketTtsVoice({ voice }: {
		voice?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/pocket_tts/preload_voice',
			query: { voice },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /pocket_tts/precompute_voices */
	public static precomputePocketTtsVoices(): CancellablePromise<PrecomputeResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/pocket_tts/precompute_voices'
		});
	}

	/** POST /open-filemanager/pocket-tts-models */
	public static openPocketTtsModelsDirectory(): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/open-filemanager/pocket-tts-models'
		});
	}

	/** POST /voices/preprocess */
	public static preprocessCustomVoice({ formData }: {
		formData: FormRecord;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/voices/preprocess',
			formData,
			mediaType: 'multipart/form-data',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /open-filemanager */
	public static openFileManager({ path }: {
		path?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/open-filemanager',
			query: { path },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /open-filemanager/config */
	public static openConfigDirectory({ configName }: {
		configName?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/open-filemanager/config',
			query: { config_name: configName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /open-filemanager/logs */
	public static openLogsDirectory(): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/open-filemanager/logs'
		});
	}

	/** POST /open-filemanager/audio-library */
	public static openAudioLibraryDirectory(): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/open-filemanager/audio-library'
		});
	}

	/** POST /open-filemanager/custom-voices */
	public static openCustomVoicesDirectory(): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/open-filemanager/custom-voices'
		});
	}

	/** POST /open-filemanager/local-models */
	public static openLocalModelsDirectory(): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/open-filemanager/local-models'
		});
	}

	/** POST /open-filemanager/custom-skills */
	public static openCustomSkillsDirectory(): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/open-filemanager/custom-skills'
		});
	}

	/** GET /models/openrouter */
	public static getOpenrouterModels(): CancellablePromise<OpenrouterModel[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/openrouter'
		});
	}

	/** GET /models/openrouter/decisions */
	public static getOpenrouterDecisionModels(): CancellablePromise<DecisionModelOption[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/openrouter/decisions'
		});
	}

	/** GET /models/decision-model-server */
	public static getDecisionModelServerModels(): CancellablePromise<string[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/decision-model-server'
		});
	}

	/** GET /models/openrouter/endpoints */
	public static getOpenrouterModelEndpoints({ modelId }: {
		modelId?: string | null;
	} = {}): CancellablePromise<OpenrouterModelEndpoints> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/openrouter/endpoints',
			query: { model_id: modelId },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /models/groq */
	public static getGroqModels(): CancellablePromise<GroqModel[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/groq'
		});
	}

	/** GET /models/cerebras */
	public static getCerebrasModels(): CancellablePromise<ModelId[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/cerebras'
		});
	}

	/** GET /models/xai */
	public static getXaiModels(): CancellablePromise<ModelId[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/xai'
		});
	}

	/** GET /models/mistral */
	public static getMistralModels(): CancellablePromise<MistralModel[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/mistral'
		});
	}

	/** GET /models/openai */
	public static getOpenaiModels(): CancellablePromise<ModelId[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/openai'
		});
	}

	/** GET /models/elevenlabs */
	public static getElevenlabsModels(): CancellablePromise<ElevenlabsModel[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/elevenlabs'
		});
	}

	/** GET /models/google */
	public static getGoogleModels(): CancellablePromise<GoogleModel[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/google'
		});
	}

	/** GET /models/metadata */
	public static getModelMetadataAll(): CancellablePromise<ModelMetadataMap> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/metadata'
		});
	}

	/** GET /models/metadata/{model_id} */
	public static getModelMetadata({ modelId }: {
		modelId: string;
	}): CancellablePromise<ModelMetadata> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/models/metadata/{model_id}',
			path: { model_id: modelId },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /audio-library */
	public static getAudioLibrary(): CancellablePromise<AudioLibraryEntry[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/audio-library'
		});
	}

	/** POST /audio-library/play */
	public static playFromAudioLibrary({ name, path, volume }: {
		name?: string | null;
		path?: string | null;
		volume?: number | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/audio-library/play',
			query: { name, path, volume },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /settings/local-ai/status */
	public static getLocalAiStatus(): CancellablePromise<LocalAiStatus> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/settings/local-ai/status'
		});
	}

	/** POST /settings/local-ai/download-models */
	public static downloadLocalAiModels({ support = true }: {
		support?: boolean | null;
	} = {}): CancellablePromise<LocalAiDownload> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings/local-ai/download-models',
			query: { support },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /settings/local-ai/backends */
	public static getLocalAiBackends(): CancellablePromise<string[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/settings/local-ai/backends'
		});
	}

	/** GET /settings/local-ai/support-models */
	public static getLocalAiSupportModels(): CancellablePromise<LocalAiModelOption[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/settings/local-ai/support-models'
		});
	}

	/** GET /settings/local-ai/embed-models */
	public static getLocalAiEmbedModels(): CancellablePromise<LocalAiModelOption[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/settings/local-ai/embed-models'
		});
	}

	/** POST /settings/local-ai/playground/chat */
	public static playgroundChat({ requestBody }: {
		requestBody: PlaygroundChatRequest;
	}): CancellablePromise<PlaygroundChatResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings/local-ai/playground/chat',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /settings/local-ai/playground/embed */
	public static playgroundEmbed({ requestBody }: {
		requestBody: string[];
	}): CancellablePromise<PlaygroundEmbedResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings/local-ai/playground/embed',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /settings/local-ai/playground/benchmark */
	public static playgroundBenchmark({ iterations = 3 }: {
		iterations?: number | null;
	} = {}): CancellablePromise<PlaygroundBenchmarkResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings/local-ai/playground/benchmark',
			query: { iterations },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /settings/local-ai/playground/prompts */
	public static playgroundListPrompts(): CancellablePromise<unknown[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/settings/local-ai/playground/prompts'
		});
	}

	/** GET /settings/local-ai/playground/presets */
	public static playgroundListPresets(): CancellablePromise<PlaygroundPreset[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/settings/local-ai/playground/presets'
		});
	}

	/** POST /settings/local-ai/detect-context-size */
	public static detectRemoteContextSize({ requestBody }: {
		requestBody: ContextSizeRequest;
	}): CancellablePromise<ContextSizeResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings/local-ai/detect-context-size',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /settings/local-ai/playground/memory-scenarios */
	public static playgroundListMemoryScenarios(): CancellablePromise<MemoryScenario[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/settings/local-ai/playground/memory-scenarios'
		});
	}

	/** POST /settings/local-ai/playground/memory-suite */
	public static playgroundRunMemoryScenario({ requestBody }: {
		requestBody: MemoryScenarioRequest;
	}): CancellablePromise<MemoryScenarioResult> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings/local-ai/playground/memory-suite',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /memories/{corvane_name} */
	public static getMemories({ corvaneName }: {
		corvaneName: string;
	}): CancellablePromise<MemoryEntry[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/memories/{corvane_name}',
			path: { corvane_name: corvaneName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** PUT /memories/{entry_id} */
	public static updateMemory({ entryId, requestBody }: {
		entryId: string;
		requestBody: MemoryUpdate;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'PUT',
			url: '/memories/{entry_id}',
			path: { entry_id: entryId },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** DELETE /memories/{entry_id} */
	public static deleteMemory({ entryId }: {
		entryId: string;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'DELETE',
			url: '/memories/{entry_id}',
			path: { entry_id: entryId },
			errors: { 422: 'Validation Error' }
		});
	}

	/** DELETE /memories/{corvane_name}/all */
	public static clearMemories({ corvaneName }: {
		corvaneName: string;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'DELETE',
			url: '/memories/{corvane_name}/all',
			path: { corvane_name: corvaneName },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /memories/{corvane_name}/test-extraction */
	public static testMemoryExtraction({ corvaneName, requestBody }: {
		corvaneName: string;
		requestBody: unknown;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/memories/{corvane_name}/test-extraction',
			path: { corvane_name: corvaneName },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /memories/{corvane_name}/consolidate */
	public static consolidateMemories({ corvaneName }: {
		corvaneName: string;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/memories/{corvane_name}/consolidate',
			path: { corvane_name: corvaneName },
			errors: { 422: 'Validation Error' }
		});
	}
}

export class VoicesService {
	/** GET /voices/elevenlabs */
	public static getElevenlabsVoices({ apiKey }: {
		apiKey?: string | null;
	} = {}): CancellablePromise<ElevenlabsVoice[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/voices/elevenlabs',
			query: { api_key: apiKey },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /voices/hume */
	public static getHumeVoices({ apiKey }: {
		apiKey?: string | null;
	} = {}): CancellablePromise<HumeVoice[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/voices/hume',
			query: { api_key: apiKey },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /voices/inworld */
	public static getInworldVoices({ apiKey }: {
		apiKey?: string | null;
	} = {}): CancellablePromise<VoiceInfo[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/voices/inworld',
			query: { api_key: apiKey },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /voices/edge */
	public static getEdgeVoices(): CancellablePromise<VoiceInfo[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/voices/edge'
		});
	}

	/** GET /voices/openai-compatible */
	public static getOpenaiCompatibleVoices({ apiKey, baseUrl, voicesEndpoint }: {
		apiKey?: string | null;
		baseUrl?: string | null;
		voicesEndpoint?: string | null;
	} = {}): CancellablePromise<OpenaiCompatibleVoice[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/voices/openai-compatible',
			query: { api_key: apiKey, base_url: baseUrl, voices_endpoint: voicesEndpoint },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /voices/azure/corvane-pro */
	public static getCorvaneProAzureVoices({ filterLanguage }: {
		filterLanguage?: string | null;
	} = {}): CancellablePromise<VoiceInfo[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/voices/azure/corvane-pro',
			query: { filter_language: filterLanguage },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /voices/inworld/corvane-pro */
	public static getCorvaneProInworldVoices({ filterLanguage }: {
		filterLanguage?: string | null;
	} = {}): CancellablePromise<VoiceInfo[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/voices/inworld/corvane-pro',
			query: { filter_language: filterLanguage },
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /voices/pocket-tts */
	public static getPocketTtsVoices(): CancellablePromise<PocketTtsVoice[]> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/voices/pocket-tts'
		});
	}

	/** POST /voices/preview/pocket-tts */
	public static playPocketTts({ text, asWritten = false, requestBody }: {
		text?: string | null;
		asWritten?: boolean | null;
		requestBody: VoicePreviewRequest;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/voices/preview/pocket-tts',
			query: { text, as_written: asWritten },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /voices/preview/openai */
	public static playOpenaiTts({ text, apiKey, voice, model, speed, stream, asWritten = false, requestBody }: {
		text?: string | null;
		apiKey?: string | null;
		voice?: string | null;
		model?: string | null;
		speed?: number | null;
		stream?: boolean | null;
		asWritten?: boolean | null;
		requestBody: SoundConfig;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/voices/preview/openai',
			query: { text, api_key: apiKey, voice, model, speed, stream, as_written: asWritten },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /voices/preview/openai-compatible */
	public static playOpenaiCompatibleTts({ text, apiKey, baseUrl, voice, model, speed, stream, asWritten = false, requestBody }: {
		text?: string | null;
		apiKey?: string | null;
		baseUrl?: string | null;
		voice?: string | null;
		model?: string | null;
		speed?: number | null;
		stream?: boolean | null;
		asWritten?: boolean | null;
		requestBody: VoicePreviewRequest;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/voices/preview/openai-compatible',
			query: { text, api_key: apiKey, base_url: baseUrl, voice, model, speed, stream, as_written: asWritten },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /voices/preview/elevenlabs */
	public static playElevenlabsTts({ text, apiKey, asWritten = false, requestBody }: {
		text?: string | null;
		apiKey?: string | null;
		asWritten?: boolean | null;
		requestBody: VoicePreviewRequest;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/voices/preview/elevenlabs',
			query: { text, api_key: apiKey, as_written: asWritten },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /voices/preview/hume */
	public static playHume({ text, apiKey, asWritten = false, requestBody }: {
		text?: string | null;
		apiKey?: string | null;
		asWritten?: boolean | null;
		requestBody: VoicePreviewRequest;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/voices/preview/hume',
			query: { text, api_key: apiKey, as_written: asWritten },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /voices/preview/inworld */
	public static playInworld({ text, apiKey, asWritten = false, requestBody }: {
		text?: string | null;
		apiKey?: string | null;
		asWritten?: boolean | null;
		requestBody: VoicePreviewRequest;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/voices/preview/inworld',
			query: { text, api_key: apiKey, as_written: asWritten },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /voices/preview/edgetts */
	public static playEdgeTts({ text, asWritten = false, requestBody }: {
		text?: string | null;
		asWritten?: boolean | null;
		requestBody: VoicePreviewRequest;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/voices/preview/edgetts',
			query: { text, as_written: asWritten },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /voices/preview/xvasynth */
	public static playXvasynthTts({ text, asWritten = false, requestBody }: {
		text?: string | null;
		asWritten?: boolean | null;
		requestBody: VoicePreviewRequest;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/voices/preview/xvasynth',
			query: { text, as_written: asWritten },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /voices/preview/corvane-pro/inworld */
	public static playCorvaneProInworld({ text, asWritten = false, requestBody }: {
		text?: string | null;
		asWritten?: boolean | null;
		requestBody: VoicePreviewRequest;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/voices/preview/corvane-pro/inworld',
			query: { text, as_written: asWritten },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /voices/preview/corvane-pro/azure */
	public static playCorvaneProAzure({ text, asWritten = false, requestBody }: {
		text?: string | null;
		asWritten?: boolean | null;
		requestBody: VoicePreviewRequest;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/voices/preview/corvane-pro/azure',
			query: { text, as_written: asWritten },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}
}

export class SecretsService {
	/** GET /secrets */
	public static getSecrets(): CancellablePromise<SecretsMap> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/secrets'
		});
	}

	/** POST /secrets */
	public static postSecrets({ requestBody }: {
		requestBody: SecretsMap;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/secrets',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}
}

export class SettingsService {
	/** GET /settings */
	public static getSettings(): CancellablePromise<Settings> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/settings'
		});
	}

	/** POST /settings */
	public static saveSettings({ requestBody }: {
		requestBody: Settings;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /settings/audio-devices */
	public static setAudioDevices({ inputDevice, outputDevice }: {
		inputDevice?: string | null;
		outputDevice?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/settings/audio-devices',
			query: { input_device: inputDevice, output_device: outputDevice },
			errors: { 422: 'Validation Error' }
		});
	}
}

export class HudService {
	/** GET /hud/profiles */
	public static getHudProfiles(): CancellablePromise<HudProfileState> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/hud/profiles'
		});
	}

	/** POST /hud/profiles */
	public static createHudProfile({ requestBody }: {
		requestBody: HudProfileCreateRequest;
	}): CancellablePromise<HudProfileState> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/hud/profiles',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** PUT /hud/profiles/{profile_id} */
	public static updateHudProfile({ profileId, requestBody }: {
		profileId: string;
		requestBody: HudProfile;
	}): CancellablePromise<HudProfileState> {
		return request(CoreApiConfig, {
			method: 'PUT',
			url: '/hud/profiles/{profile_id}',
			path: { profile_id: profileId },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** DELETE /hud/profiles/{profile_id} */
	public static deleteHudProfile({ profileId }: {
		profileId: string;
	}): CancellablePromise<HudProfileState> {
		return request(CoreApiConfig, {
			method: 'DELETE',
			url: '/hud/profiles/{profile_id}',
			path: { profile_id: profileId },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /hud/profiles/{profile_id}/default */
	public static setDefaultHudProfile({ profileId }: {
		profileId: string;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/hud/profiles/{profile_id}/default',
			path: { profile_id: profileId },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /hud/profiles/{profile_id}/preview */
	public static setHudProfilePreview({ profileId, requestBody }: {
		profileId: string;
		requestBody: HudPreviewRequest;
	}): CancellablePromise<HudProfileState> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/hud/profiles/{profile_id}/preview',
			path: { profile_id: profileId },
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}
}

export class MainService {
	/** POST /start-secrets */
	public static startSecrets({ requestBody }: {
		requestBody: unknown;
	}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/start-secrets',
			body: requestBody,
			mediaType: 'application/json',
			errors: { 422: 'Validation Error' }
		});
	}

	/** GET /ping */
	public static ping(): CancellablePromise<CoreReadiness> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/ping'
		});
	}

	/** GET /system/machine-hash */
	public static getMachineHash(): CancellablePromise<MachineHash> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/system/machine-hash'
		});
	}

	/** GET /client/account-name */
	public static getClientAccountName(): CancellablePromise<string> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/client/account-name'
		});
	}

	/** GET /dummy-benchmark */
	public static getDummyBenchmark(): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/dummy-benchmark'
		});
	}
}

export class SystemService {
	/** GET /system-info */
	public static getSystemInfo(): CancellablePromise<SystemInfo> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/system-info'
		});
	}

	/** GET /error-reporting */
	public static getErrorReporting(): CancellablePromise<ErrorReportingState> {
		return request(CoreApiConfig, {
			method: 'GET',
			url: '/error-reporting'
		});
	}

	/** POST /error-reporting */
	public static setErrorReporting({ enabled }: {
		enabled?: boolean | null;
	} = {}): CancellablePromise<ErrorReportingState> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/error-reporting',
			query: { enabled },
			errors: { 422: 'Validation Error' }
		});
	}

	/** POST /error-reporting/channel */
	public static setErrorReportingChannel({ channel }: {
		channel?: string | null;
	} = {}): CancellablePromise<unknown> {
		return request(CoreApiConfig, {
			method: 'POST',
			url: '/error-reporting/channel',
			query: { channel },
			errors: { 422: 'Validation Error' }
		});
	}
}
