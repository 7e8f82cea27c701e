// The tabs of the settings page, in the order of its navigation, and how a link's "tab" names one.
import type { Component } from 'svelte';
import AudioLines from '@lucide/svelte/icons/audio-lines';
import KeyRound from '@lucide/svelte/icons/key-round';
import Mic from '@lucide/svelte/icons/mic';
import Monitor from '@lucide/svelte/icons/monitor';
import Rocket from '@lucide/svelte/icons/rocket';
import SettingsIcon from '@lucide/svelte/icons/settings';
import Volume2 from '@lucide/svelte/icons/volume-2';
import { m } from '$lib/kit/i18n';

export interface SettingsTab {
	id: string;
	label: () => string;
	// eslint-disable-next-line @typescript-eslint/no-explicit-any
	icon: Component<any>;
	/** Lower case. */
	aliases: readonly string[];
}

export const settingsTabs = [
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
] as const satisfies readonly SettingsTab[];

export type SettingsTabId = (typeof settingsTabs)[number]['id'];

/** The tabs shown: the HUD tab only with a core that supports the overlay. */
export function visibleSettingsTabs(hudSupported: boolean | null | undefined): SettingsTab[] {
	return settingsTabs.filter((tab) => tab.id !== 'hud' || hudSupported === true);
}

/** The shown tab a link's "tab" value names by id or alias, in any letter case; none for anything else. */
export function findSettingsTab(
	tabs: readonly SettingsTab[],
	value: string | null | undefined
): SettingsTab | undefined {
	const wanted = (value ?? '').toLowerCase();
	return tabs.find((tab) => tab.id === wanted || tab.aliases.includes(wanted));
}
