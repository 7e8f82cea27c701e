// Every operation of the table, called through the real client against the running stand-in core,
// with arguments from its seeded state ("General" with "Clippy", "Star Citizen" with "ATC" and "Computer").
import { execFileSync } from 'node:child_process';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { CoreApiConfig } from '../coreApiConfig';
import { corvaneFileFor } from '../files';
import { normalizeMcpServerConfig } from '../mcp';
import { OPERATIONS, type OperationSpec } from '../operations';
import type { ConfigDir, CorvaneConfigFile, McpServerConfig } from '../records/configuration';
import type { HudProfile } from '../records/settings';
import * as services from '../services';
import { ConfigService, CoreService, HudService, SecretsService, SettingsService } from '../services';

const base = process.env.CORE_CONTRACT_BASE;
if (!base) throw new Error('CORE_CONTRACT_BASE is not set: run lib/platform/core/contract/run.mjs');

type Arg = Record<string, unknown> | undefined;
type Method = (arg?: Arg) => Promise<unknown>;
const classes = services as unknown as Record<string, Record<string, Method>>;

interface Seed {
	general: ConfigDir;
	starCitizen: ConfigDir;
	clippy: CorvaneConfigFile;
}
let seed: Seed;

const ref = () => ({ config_dir: seed.general, corvane_file: seed.clippy });
const clippy = { configName: 'General', corvaneName: 'Clippy' };
const sound = { volume: 0.5, play_beep: false, play_beep_apollo: false, effects: [] };
const preview = (config: Record<string, unknown>) => ({ config, sound_config: sound });
const say = (extra: Record<string, unknown> = {}) => ({ text: 'Hello there', ...extra });
const blob = (type: string) => new Blob([new Uint8Array([1, 2, 3, 4])], { type });

const hudProfile = async (): Promise<HudProfile> => (await HudService.getHudProfiles()).profiles[0];

// Arguments per operation; an operation without an entry takes none.
const ARGS: Record<string, () => Arg | Promise<Arg>> = {
	getConfig: () => ({ configName: 'General' }),
	loadConfig: () => ({ requestBody: seed.starCitizen }),
	deleteConfig: () => ({ requestBody: seed.starCitizen }),
	getConfigDirPath: () => ({ configName: 'General' }),
	getCorvanesConfigFiles: () => ({ configName: 'Star Citizen' }),
	addNewCorvane: async () => {
		const template = await ConfigService.getNewCorvanesTemplate();
		return {
			avatar: template.avatar,
			requestBody: { config_dir: seed.general, corvane_config: { ...template.corvane_config, name: 'Nova' } }
		};
	},
	setDefaultCorvane: () => ({ corvaneName: 'Sparky', requestBody: seed.general }),
	deleteCorvaneConfig: () => ({ requestBody: { config_dir: seed.general, corvane_file: corvaneFileFor('Sparky') } }),
	duplicateCorvane: () => ({
		requestBody: {
			source_config_dir: seed.general,
			source_corvane_file: seed.clippy,
			target_config_dir: seed.starCitizen,
			new_name: 'Clippy Two'
		}
	}),
	restoreCorvaneDefaults: () => ({ requestBody: ref() }),
	restoreCorvaneVoiceDefaults: () => ({ requestBody: ref() }),
	canRestoreCorvaneDefaults: () => ({ requestBody: ref() }),
	createConfig: () => ({ configName: 'Fresh' }),
	duplicateConfig: () => ({ requestBody: { source_config_dir: seed.general, new_name: 'General Copy' } }),
	renameConfig: () => ({ newName: 'Space', requestBody: seed.starCitizen }),
	setDefaultConfig: () => ({ requestBody: seed.starCitizen }),
	saveCorvaneConfig: async () => {
		const { config } = await ConfigService.getConfig({ configName: 'General' });
		return { silent: true, requestBody: { ...ref(), corvane_config: config.corvanes.Clippy } };
	},
	saveCommands: () => ({ corvaneName: 'Clippy' }),
	getCorvaneSkills: () => clippy,
	getMissingCorvaneSkills: () => clippy,
	toggleCorvaneSkill: () => ({ skillName: 'Weather', enabled: true, requestBody: ref() }),
	getCorvaneCommandActions: () => clippy,
	uninstallSkill: () => ({ skillName: 'My Macros' }),
	getCorvaneMcps: () => clippy,
	toggleCorvaneMcp: () => ({ mcpName: 'files', enabled: true, requestBody: ref() }),
	connectCorvaneMcp: () => ({ mcpName: 'web-search', requestBody: ref() }),
	saveMcpServer: () => ({
		requestBody: normalizeMcpServerConfig({
			name: 'notes',
			display_name: 'Notes',
			type: 'stdio',
			command: 'notes-mcp'
		} as McpServerConfig)
	}),
	deleteMcpServer: () => ({ mcpName: 'files' }),
	toggleMcpServerTool: async () => {
		const entries = await ConfigService.getCorvaneMcps(clippy);
		const server = entries.find((e) => e.tools.length > 0) ?? entries[0];
		return { mcpName: server.config.name, toolName: server.tools[0]?.name ?? 'search', enabled: false };
	},
	authorizeMcpServer: () => ({ mcpName: 'web-search' }),
	getMcpOauthStatus: () => ({ mcpName: 'web-search' }),
	revokeMcpOauth: () => ({ mcpName: 'web-search' }),
	saveDefaultsConfig: async () => ({ requestBody: await ConfigService.getDefaultsConfig() }),
	addCommandCategory: () => ({ requestBody: { ...ref(), category: { id: 'cat-new', name: 'Combat' } } }),
	updateCommandCategory: () => ({ requestBody: { ...ref(), category: { id: 'cat-nav', name: 'Travel' } } }),
	deleteCommandCategory: () => ({ categoryId: 'cat-nav', requestBody: ref() }),

	startVoiceRecognition: () => ({ mute: true, adjustForAmbientNoise: false }),
	checkStarCitizenGameFolder: () => ({ path: 'C:/Games/StarCitizen' }),
	setPlaysStarCitizen: () => ({ plays: true }),
	getSttVocabularyPreset: () => ({ presetId: 'star-citizen' }),
	putSttVocabularyPreset: () => ({ presetId: 'star-citizen', requestBody: ['Quantum', 'Idris'] }),
	getPronunciationPreset: () => ({ presetId: 'star-citizen' }),
	resolveOtherLanguage: () => ({ requestBody: { text: 'Polish' } }),
	setOtherLanguage: async () => {
		const [language] = await CoreService.getOtherLanguages();
		return { requestBody: { code: language.code, name: language.native, english_name: language.english_name } };
	},
	sendTextToCorvane: () => ({
		formData: { text: 'Hello Clippy', corvane_name: 'Clippy', images: [blob('image/png')] }
	}),
	startRecordingForCorvane: () => ({ corvaneName: 'Clippy' }),
	stopRecordingForCorvane: () => ({ corvaneName: 'Clippy' }),
	askCorvaneConversationProvider: () => ({ corvaneName: 'Clippy', requestBody: { text: 'Hi' } }),
	generateImage: () => ({ text: 'a paperclip', corvaneName: 'Clippy' }),
	writeAvatarPrompt: () => ({
		requestBody: { corvane_name: 'Clippy', style: 'anime', wishes: 'smiling', refine: false }
	}),
	getAvatarVariants: () => ({ corvaneName: 'Clippy' }),
	generateAvatarVariant: () => ({
		requestBody: { corvane_name: 'Clippy', prompt: 'portrait', style: 'none', reference: null }
	}),
	deleteAvatarVariant: async () => {
		const [variant] = await CoreService.getAvatarVariants({ corvaneName: 'Clippy' });
		return { corvaneName: 'Clippy', fileName: variant.file_name };
	},
	sendAudioToCorvane: () => ({ corvaneName: 'Clippy', formData: { audio_file: blob('audio/wav') } }),
	resetConversationHistory: () => ({ corvaneName: 'Clippy' }),
	condenseConversation: () => ({ corvaneName: 'Clippy' }),
	getCorvaneContext: () => ({ corvaneName: 'Clippy' }),
	getCorvaneConversation: () => ({ corvaneName: 'Clippy' }),
	// The cloud tier's routes answer only a signed-in device, whose token the core keeps as a secret.
	getCorvaneRoutes: async () => {
		await SecretsService.postSecrets({
			requestBody: { ...(await SecretsService.getSecrets()), corvane_pro: 'device-token' }
		});
		return undefined;
	},
	getXvasynthVoices: async () => ({ modelDirectory: (await CoreService.getXvasynthModelDirs())[0] }),
	apiEnhanceBackstory: () => ({ requestBody: { corvane_name: 'Clippy', backstory: 'a helpful paperclip' } }),
	generateSfxElevenlabs: () => ({
		prompt: 'a short beep',
		path: '',
		name: 'beep2.mp3',
		durationSeconds: null,
		promptInfluence: 0.3
	}),
	testOpenaiCompatibleTts: () => ({
		requestBody: {
			api_key: '',
			base_url: 'http://127.0.0.1:9/v1',
			voices_endpoint: '',
			model: 'tts-1',
			voice: 'alloy',
			speed: 1
		}
	}),
	preloadPocketTtsVoice: () => ({ voice: 'alba' }),
	preprocessCustomVoice: () => ({ formData: { file: blob('audio/wav') } }),
	openFileManager: () => ({ path: '/standin/avatars/Clippy' }),
	openConfigDirectory: () => ({ configName: 'General' }),
	getOpenrouterModelEndpoints: async () => ({ modelId: (await CoreService.getOpenrouterModels())[0].id }),
	getModelMetadata: async () => {
		const all = await CoreService.getModelMetadataAll();
		return { modelId: Object.keys(all).find((id) => typeof all[id] === 'object' && all[id] !== null) };
	},
	playFromAudioLibrary: () => ({ name: 'beep.mp3', path: '', volume: 0.5 }),
	downloadLocalAiModels: () => ({ support: false }),
	playgroundChat: () => ({
		requestBody: {
			system_message: 'You are terse.',
			user_message: 'Hi',
			temperature: 0.7,
			top_p: 0.9,
			top_k: 40,
			presence_penalty: 0,
			reasoning: false,
			iterations: 1
		}
	}),
	playgroundEmbed: () => ({ requestBody: ['tea', 'coffee'] }),
	playgroundBenchmark: () => ({ iterations: 1 }),
	detectRemoteContextSize: () => ({ requestBody: { host: '127.0.0.1', port: 8080 } }),
	playgroundRunMemoryScenario: async () => ({
		requestBody: { scenario_id: (await CoreService.playgroundListMemoryScenarios())[0].id, samples: 1 }
	}),
	getMemories: () => ({ corvaneName: 'Clippy' }),
	updateMemory: async () => ({
		entryId: (await CoreService.getMemories({ corvaneName: 'Clippy' }))[0].id,
		requestBody: { content: 'The user likes green tea' }
	}),
	deleteMemory: async () => ({ entryId: (await CoreService.getMemories({ corvaneName: 'Clippy' }))[0].id }),
	clearMemories: () => ({ corvaneName: 'Clippy' }),
	testMemoryExtraction: () => ({ corvaneName: 'Clippy', requestBody: { text: 'I like tea' } }),
	consolidateMemories: () => ({ corvaneName: 'Clippy' }),

	getElevenlabsVoices: () => ({ apiKey: 'sk-contract' }),
	getHumeVoices: () => ({ apiKey: 'sk-contract' }),
	getInworldVoices: () => ({ apiKey: 'sk-contract' }),
	getOpenaiCompatibleVoices: () => ({
		apiKey: 'sk-contract',
		baseUrl: 'http://127.0.0.1:9/v1',
		voicesEndpoint: '/voices'
	}),
	getCorvaneProAzureVoices: () => ({ filterLanguage: 'en' }),
	getCorvaneProInworldVoices: () => ({ filterLanguage: 'en' }),
	playPocketTts: () => say({ requestBody: preview({ voice: 'alba', speed: 1, output_streaming: true }) }),
	playOpenaiTts: () =>
		say({ apiKey: 'sk-contract', voice: 'nova', model: 'tts-1', speed: 1, stream: false, requestBody: sound }),
	playOpenaiCompatibleTts: () =>
		say({
			apiKey: 'sk-contract',
			baseUrl: 'http://127.0.0.1:9/v1',
			voice: 'alloy',
			model: 'tts-1',
			speed: 1,
			stream: false,
			requestBody: preview({})
		}),
	playElevenlabsTts: () =>
		say({ apiKey: 'sk-contract', requestBody: preview({ voice: { id: 'el-1', name: 'Rachel' } }) }),
	playHume: () =>
		say({ apiKey: 'sk-contract', requestBody: preview({ voice: { id: 'h-1', name: 'Kora', provider: 'HUME_AI' } }) }),
	playInworld: () => say({ apiKey: 'sk-contract', requestBody: preview({ voice_id: 'Ashley' }) }),
	playEdgeTts: () => say({ requestBody: preview({ voice: 'en-US-GuyNeural' }) }),
	playXvasynthTts: () =>
		say({ requestBody: preview({ voice: { language: 'en', model_directory: 'skyrim', voice_name: 'Guard' } }) }),
	playCorvaneProInworld: () => say({ requestBody: preview({ voice_id: 'Ashley' }) }),
	playCorvaneProAzure: () => say({ requestBody: preview({ voice: 'en-US-JennyNeural' }) }),

	postSecrets: async () => ({ requestBody: { ...(await SecretsService.getSecrets()), openai: 'sk-contract' } }),
	saveSettings: async () => ({ requestBody: await SettingsService.getSettings() }),
	setAudioDevices: () => ({ inputDevice: 'Microphone', outputDevice: 'Speakers' }),
	createHudProfile: async () => ({ requestBody: { name: 'Racing', copy_from: (await hudProfile()).id } }),
	updateHudProfile: async () => {
		const profile = await hudProfile();
		return { profileId: profile.id, requestBody: { ...profile, configs: ['Star Citizen'] } };
	},
	deleteHudProfile: async () => {
		const state = await HudService.createHudProfile({
			requestBody: { name: 'Spare', copy_from: (await hudProfile()).id }
		});
		return { profileId: state.profiles.find((p) => !p.is_default)!.id };
	},
	setDefaultHudProfile: async () => ({ profileId: (await hudProfile()).id }),
	setHudProfilePreview: async () => ({ profileId: (await hudProfile()).id, requestBody: { enabled: true } }),
	startSecrets: () => ({ requestBody: {} }),
	setErrorReporting: () => ({ enabled: false }),
	setErrorReportingChannel: () => ({ channel: 'production' })
};

// Fields each caller relies on, for the records the whole UI leans on.
const REQUIRED_KEYS: Record<string, string[]> = {
	ConfigDirList: ['config_dirs', 'current_config_dir'],
	ConfigEnvelope: ['config'],
	NewCorvaneTemplate: ['corvane_config', 'avatar'],
	CorvaneFileRef: ['config_dir', 'corvane_file'],
	Settings: ['spoken_language', 'voice_activation', 'star_citizen'],
	SystemInfo: ['core', 'os'],
	CoreReadiness: ['state', 'message', 'progress'],
	HudProfileState: ['profiles', 'active_profile_id', 'hud_available'],
	EngineTestResult: ['success'],
	McpActionResult: ['success'],
	MachineHash: ['machine_hash'],
	StarCitizenSetup: ['game_folder', 'corvanes'],
	ErrorReportingState: ['enabled'],
	OtherLanguageResult: ['language']
};

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

function expectWellFormed(op: OperationSpec, answer: unknown): void {
	const where = `${op.name} answered ${JSON.stringify(answer)?.slice(0, 200)}`;
	switch (op.answer) {
		case 'boolean':
			expect(typeof answer, where).toBe('boolean');
			break;
		case 'text':
			expect(typeof answer, where).toBe('string');
			break;
		case 'list': {
			expect(Array.isArray(answer), where).toBe(true);
			const element = op.answerType.replace(/\[\]$/, '');
			for (const item of answer as unknown[]) {
				if (element === 'string') expect(typeof item, where).toBe('string');
				else if (element !== 'unknown') expect(isRecord(item), where).toBe(true);
			}
			break;
		}
		case 'record-or-null':
			expect(answer === null || isRecord(answer), where).toBe(true);
			break;
		case 'record':
			expect(isRecord(answer), where).toBe(true);
			for (const key of REQUIRED_KEYS[op.answerType] ?? []) expect(answer, where).toHaveProperty(key);
			break;
		default:
			// 'none' and 'unknown': any answer the core sends, as long as the call resolves
			break;
	}
}

beforeAll(() => {
	CoreApiConfig.BASE = base;
});

describe('every operation answers through the client', () => {
	beforeEach(async () => {
		await fetch(`${base}/__standin/reset`, { method: 'POST' });
		const { config_dirs } = await ConfigService.getConfigDirs();
		const files = await ConfigService.getCorvanesConfigFiles({ configName: 'General' });
		seed = {
			general: config_dirs.find((d) => d.name === 'General')!,
			starCitizen: config_dirs.find((d) => d.name === 'Star Citizen')!,
			clippy: files.find((f) => f.name === 'Clippy')!
		};
	});

	it.each(OPERATIONS.map((op) => [`${op.service}.${op.name}`, op] as const))('%s', async (_label, op) => {
		const arg = await ARGS[op.name]?.();
		const answer = await classes[op.service][op.name](arg);
		expectWellFormed(op, answer);
	});
});

describe('the stand-in routes', () => {
	it('serve exactly the operations of the table', () => {
		const listed = JSON.parse(execFileSync(process.env.STANDIN_CORE_BIN!, ['--list-routes'], { encoding: 'utf8' })) as {
			operations: { service: string; operation: string; method: string; path: string }[];
		};
		const theirs = listed.operations.map((r) => `${r.service}.${r.operation} ${r.method} ${r.path}`).sort();
		const ours = OPERATIONS.map((op) => `${op.service}.${op.name} ${op.method} ${op.path}`).sort();
		expect(theirs).toEqual(ours);
	});
});
