// The slash commands of the input panel: the table, which are offered, how typed text and filters match.
import { m } from '$lib/kit/i18n';
import { editorSections, sectionOptions, settingsSections } from '$lib/features/bindings';
import type { CorvaneConfig } from '$lib/platform/core/records/configuration';

export interface SlashOption {
	label: string;
	value: string;
	aliases?: readonly string[];
}

export type ParameterSource =
	| { type: 'static'; options: SlashOption[] }
	| { type: 'numeric'; presets: number[]; min: number; max: number }
	| { type: 'async'; load: () => Promise<SlashOption[]> };

export type ActionType = 'navigate' | 'client' | 'modal' | 'config';

export interface SlashCommand {
	name: string;
	aliases: string[];
	description: string;
	actionType: ActionType;
	parameterSource?: ParameterSource;
	parameterLabel?: string;
	capabilityGate?: (config: CorvaneConfig) => boolean;
}

const options = (pairs: [string, string][]): SlashOption[] => pairs.map(([label, value]) => ({ label, value }));

export const AI_PROVIDER_OPTIONS = options([
	['OpenAI', 'openai'],
	['Google', 'google'],
	['Groq', 'groq'],
	['Mistral', 'mistral'],
	['OpenRouter', 'openrouter'],
	['Local LLM', 'local_llm'],
	['Cerebras', 'cerebras'],
	['Perplexity', 'perplexity'],
	['xAI', 'xai'],
	['Corvane Pro', 'corvane_pro']
]);

export const TTS_OPTIONS = options([
	['OpenAI', 'openai'],
	['ElevenLabs', 'elevenlabs'],
	['Edge TTS', 'edge_tts'],
	['XVASynth', 'xvasynth'],
	['Pocket TTS', 'pocket_tts'],
	['Hume', 'hume'],
	['Inworld', 'inworld'],
	['Corvane Pro', 'corvane_pro'],
	['OpenAI Compatible', 'openai_compatible']
]);

export interface CommandTableDeps {
	/** Whether the core can show a HUD; a failure counts as no. */
	hudSupported(): Promise<boolean>;
}

/** The fixed table, in the menu's order; /model's source is put in by the panel for its Corvane. */
export function createCommandTable(deps: CommandTableDeps): SlashCommand[] {
	return [
		{
			name: '/configure',
			aliases: ['/config'],
			description: 'slash_cmd_configure',
			actionType: 'navigate',
			parameterSource: { type: 'static', options: sectionOptions(editorSections) },
			parameterLabel: 'slash_cmd_configure_header'
		},
		{
			name: '/settings',
			aliases: [],
			description: 'slash_cmd_settings',
			actionType: 'navigate',
			parameterSource: {
				type: 'async',
				load: async () => {
					const hud = await deps.hudSupported().catch(() => false);
					return sectionOptions(settingsSections).filter((option) => hud || option.value !== 'hud');
				}
			},
			parameterLabel: 'slash_cmd_settings_header'
		},
		{ name: '/clear', aliases: ['/reset'], description: 'slash_cmd_clear', actionType: 'client' },
		{ name: '/copy', aliases: [], description: 'slash_cmd_copy', actionType: 'client' },
		{ name: '/context', aliases: [], description: 'slash_cmd_context', actionType: 'modal' },
		{ name: '/mute', aliases: [], description: 'slash_cmd_mute', actionType: 'config' },
		{ name: '/unmute', aliases: [], description: 'slash_cmd_unmute', actionType: 'config' },
		{
			name: '/model',
			aliases: [],
			description: 'slash_cmd_model',
			actionType: 'config',
			parameterSource: { type: 'async', load: async () => [] },
			parameterLabel: 'slash_cmd_model_header'
		},
		{
			name: '/ai-provider',
			aliases: ['/ai'],
			description: 'slash_cmd_ai_provider',
			actionType: 'config',
			parameterSource: { type: 'static', options: AI_PROVIDER_OPTIONS },
			parameterLabel: 'slash_cmd_ai_provider_header'
		},
		{
			name: '/tts',
			aliases: [],
			description: 'slash_cmd_tts',
			actionType: 'config',
			parameterSource: { type: 'static', options: TTS_OPTIONS },
			parameterLabel: 'slash_cmd_tts_header'
		},
		{
			name: '/volume',
			aliases: ['/vol'],
			description: 'slash_cmd_volume',
			actionType: 'config',
			parameterSource: { type: 'numeric', presets: [0, 25, 50, 75, 100], min: 0, max: 100 },
			parameterLabel: 'slash_cmd_volume_header'
		},
		{
			name: '/summarize',
			aliases: ['/summary'],
			description: 'slash_cmd_summarize',
			actionType: 'client',
			capabilityGate: (config) => config.features?.condense_conversation === true
		},
		{
			name: '/forget',
			aliases: [],
			description: 'slash_cmd_forget',
			actionType: 'client',
			capabilityGate: (config) => config.persistent_memory === true
		}
	];
}

/** A message key as its text; a key the catalogue lacks shows as it stands. */
export function messageText(key: string): string {
	const text = (m as unknown as Record<string, unknown>)[key];
	return typeof text === 'function' ? String((text as () => string)()) : key;
}

export function offeredCommands(table: readonly SlashCommand[], config: CorvaneConfig | null | undefined) {
	return table.filter((command) => {
		if (!command.capabilityGate) return true;
		if (!config) return false;
		try {
			return command.capabilityGate(config);
		} catch {
			return false;
		}
	});
}

export interface CommandMatch {
	command: SlashCommand;
	/** The name or alias the typed text matched. */
	matched: string;
}

export function matchCommands(text: string, offered: readonly SlashCommand[]): CommandMatch[] {
	const typed = text.toLowerCase();
	const found: CommandMatch[] = [];
	for (const command of offered) {
		if (command.name.toLowerCase().startsWith(typed)) found.push({ command, matched: command.name });
		else {
			const alias = command.aliases.find((a) => a.toLowerCase().startsWith(typed));
			if (alias) found.push({ command, matched: alias });
		}
	}
	return found;
}

/** What follows the typed text in the match's name, shown dimmed after it. */
export function ghostText(text: string, match: CommandMatch | undefined): string {
	if (!match || !match.matched.toLowerCase().startsWith(text.toLowerCase())) return '';
	return match.matched.slice(text.length);
}

export function filterOptions(all: readonly SlashOption[], filter: string): SlashOption[] {
	const wanted = filter.toLowerCase();
	if (!wanted) return [...all];
	const has = (text: string) => text.toLowerCase().includes(wanted);
	return all.filter(
		(option) => has(option.value) || has(option.label) || (option.aliases ?? []).some((alias) => has(alias))
	);
}

export function presetOptions(source: ParameterSource): SlashOption[] | null {
	if (source.type === 'static') return source.options;
	if (source.type === 'numeric') return source.presets.map((n) => ({ label: String(n), value: String(n) }));
	return null;
}

/** A typed number of a numeric source's range, written out, or null. */
export function numericValue(filter: string, source: ParameterSource): string | null {
	if (source.type !== 'numeric') return null;
	const text = filter.trim();
	if (!/^-?\d+(\.\d+)?$/.test(text)) return null;
	const value = Number(text);
	return value >= source.min && value <= source.max ? String(value) : null;
}
