// The sections of the settings page and of the Corvane editor, with the names users may type for them (the chat's
// slash commands, links with a section, the editor's section switch).
import type { Component } from 'svelte';
import AudioLines from '@lucide/svelte/icons/audio-lines';
import Brain from '@lucide/svelte/icons/brain';
import KeyRound from '@lucide/svelte/icons/key-round';
import Mic from '@lucide/svelte/icons/mic';
import Monitor from '@lucide/svelte/icons/monitor';
import Plug from '@lucide/svelte/icons/plug';
import Puzzle from '@lucide/svelte/icons/puzzle';
import Rocket from '@lucide/svelte/icons/rocket';
import SettingsIcon from '@lucide/svelte/icons/settings';
import SlidersHorizontal from '@lucide/svelte/icons/sliders-horizontal';
import SquareTerminal from '@lucide/svelte/icons/square-terminal';
import Volume2 from '@lucide/svelte/icons/volume-2';
import { m } from '$lib/kit/i18n';

export interface SectionEntry<Id extends string = string> {
	id: Id;
	label: () => string;
	// eslint-disable-next-line @typescript-eslint/no-explicit-any
	icon: Component<any>;
	/** Lower case. */
	aliases: readonly string[];
}

export type SectionRegistry<Id extends string = string> = readonly SectionEntry<Id>[];

export const settingsSections = [
	{
		id: 'general',
		label: m.config_tab_general,
		icon: SettingsIcon,
		aliases: ['gen', 'localai', 'support', 'support-model', 'local-ai', 'local']
	},
	{
		id: 'starcitizen',
		label: m.settings_star_citizen,
		icon: Rocket,
		aliases: ['star-citizen', 'sc', 'game-folder', 'log-reader']
	},
	{ id: 'hud', label: m.settings_hud_server, icon: Monitor, aliases: ['hud-overlay', 'overlay', 'hud-profiles'] },
	{ id: 'sound', label: m.settings_audio_devices, icon: AudioLines, aliases: ['audio', 'audio-devices'] },
	{ id: 'stt', label: m.config_stt_provider, icon: Mic, aliases: ['speech-to-text'] },
	{ id: 'tts', label: m.config_tts_provider, icon: Volume2, aliases: ['text-to-speech'] },
	{ id: 'secrets', label: m.secrets, icon: KeyRound, aliases: ['keys', 'api-keys'] }
] as const satisfies SectionRegistry;

export const editorSections = [
	{ id: 'general', label: m.config_tab_general, icon: SlidersHorizontal, aliases: ['gen'] },
	{ id: 'tts', label: m.config_tts_provider, icon: AudioLines, aliases: ['text-to-speech'] },
	{ id: 'memory', label: m.config_persistent_memory, icon: Brain, aliases: ['mem', 'persistent-memory'] },
	{ id: 'commands', label: m.config_tab_commands, icon: SquareTerminal, aliases: ['cmd', 'cmds'] },
	{ id: 'skills', label: m.config_tab_skills, icon: Puzzle, aliases: ['skill'] },
	{ id: 'mcp', label: m.config_tab_mcp, icon: Plug, aliases: [] }
] as const satisfies SectionRegistry;

export type SettingsSectionId = (typeof settingsSections)[number]['id'];
export type EditorSectionId = (typeof editorSections)[number]['id'];

/** The section a typed name means: its id or one of its aliases, ignoring case. */
export function resolveSection<E extends SectionEntry>(registry: readonly E[], text: string): E | undefined {
	const wanted = text.toLowerCase();
	return registry.find((entry) => entry.id === wanted || entry.aliases.includes(wanted));
}

export interface SectionOption {
	label: string;
	value: string;
	aliases: readonly string[];
}

export function sectionOptions(registry: readonly SectionEntry[]): SectionOption[] {
	return registry.map((entry) => ({ label: entry.label(), value: entry.id, aliases: entry.aliases }));
}

export interface SectionNavItem {
	id: string;
	label: string;
	// eslint-disable-next-line @typescript-eslint/no-explicit-any
	icon: Component<any>;
	badge?: string | number;
}

/** Navigation items of a registry; `badges` gives a section its badge (a count or a short text). */
export function sectionNavItems(
	registry: readonly SectionEntry[],
	badges: Readonly<Record<string, string | number | undefined>> = {}
): SectionNavItem[] {
	return registry.map((entry) => ({
		id: entry.id,
		label: entry.label(),
		icon: entry.icon,
		...(badges[entry.id] !== undefined ? { badge: badges[entry.id] } : {})
	}));
}
