// Which component shows each tab, and what of the page it is given.
import type { Component } from 'svelte';
import type { ConfigDir } from '$lib/platform/core/records/configuration';
import type { AudioDevice, Settings, SystemInfo } from '$lib/platform/core/records/settings';
import GeneralTab from './GeneralTab.svelte';
import SecretsTab from './SecretsTab.svelte';
import SoundTab from './SoundTab.svelte';
import TabPlaceholder from './TabPlaceholder.svelte';
import type { AppPreferences } from './preferences';
import StarCitizenTab from './starcitizen/StarCitizenTab.svelte';
import HudTab from './hud/HudTab.svelte';
import SpeechRecognitionTab from './stt/SpeechRecognitionTab.svelte';
import SpeechOutputTab from './tts/SpeechOutputTab.svelte';

/** What the router gives the page: the app layout's data and the page's own load. */
export interface SettingsPageData {
	settings: Settings;
	system: SystemInfo;
	configDirs: ConfigDir[];
	allAudioDevices: AudioDevice[];
	inputDevices: AudioDevice[];
	outputDevices: AudioDevice[];
}

export interface TabContext extends SettingsPageData {
	/** A tab changed fields of the shared settings. */
	onsave: () => void;
	/** The same save, awaitable, for the tab that must know when it has ended. */
	saveSettings: () => Promise<void>;
	/** The HUD tab's own writes, for the saving indicator. */
	onsaving: (busy: boolean) => void;
	preferences?: AppPreferences;
}

export interface TabView {
	// eslint-disable-next-line @typescript-eslint/no-explicit-any
	component: Component<any>;
	props: Record<string, unknown>;
}

const placeholder = (id: string): TabView => ({ component: TabPlaceholder, props: { id } });

export function tabView(id: string, c: TabContext): TabView {
	switch (id) {
		case 'general':
			return {
				component: GeneralTab,
				props: { settings: c.settings, system: c.system, onsave: c.onsave, preferences: c.preferences }
			};
		case 'starcitizen':
			return { component: StarCitizenTab, props: { settings: c.settings, onsave: c.onsave } };
		case 'hud':
			return {
				component: HudTab,
				props: { settings: c.settings, configDirs: c.configDirs, onsaving: c.onsaving, onsave: c.onsave }
			};
		case 'sound':
			return {
				component: SoundTab,
				props: {
					settings: c.settings,
					allAudioDevices: c.allAudioDevices,
					inputDevices: c.inputDevices,
					outputDevices: c.outputDevices,
					onsave: c.onsave
				}
			};
		case 'stt':
			return {
				component: SpeechRecognitionTab,
				props: { settings: c.settings, system: c.system, saveSettings: c.saveSettings, onsave: c.onsave }
			};
		case 'tts':
			return { component: SpeechOutputTab, props: { settings: c.settings, onsave: c.onsave } };
		case 'secrets':
			return { component: SecretsTab, props: {} };
		default:
			return placeholder(id);
	}
}
