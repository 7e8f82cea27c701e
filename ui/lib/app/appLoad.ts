import { get } from 'svelte/store';
import type { ConfigDir, ConfigDirList } from '$lib/platform/core/records/configuration';
import type { SecretsMap, Settings, SystemInfo } from '$lib/platform/core/records/settings';
import { audio, currentConfigDir, showTokenCount } from '$lib/features/workspace';
import {
	cancelTtsBindings,
	disableUserAnalytics,
	globalPttBindings,
	otherLanguageCode,
	secrets,
	settingsSaver,
	spokenLanguage,
	voiceActivation
} from '$lib/features/settings';

/** The core calls of the app layout's load, in the order they are made. */
export interface AppLoadCore {
	getConfigDirs(): Promise<ConfigDirList>;
	getSystemInfo(): Promise<SystemInfo>;
	getSecrets(): Promise<SecretsMap>;
	getSettings(): Promise<Settings>;
	getDefaultsConfig(): Promise<unknown>;
	getMicStatus(): Promise<{ muted?: boolean }>;
}

/** The account side's services the load starts; each failure is only written to the console. */
export interface AppLoadServices {
	setCloudBaseUrl(url: string): void;
	startUsageEvents(options: { appVersion: string; isDebug: boolean; host?: string; apiUrl?: string }): unknown;
	sendUsageEvent(name: string, props: Record<string, unknown>): unknown;
	initErrorReporting(): Promise<unknown>;
}

export interface AppLoadResult {
	configDirs: ConfigDir[];
	system: SystemInfo;
	settings: Settings;
	defaultsConfig: unknown;
}

/** Reads the core one call after the other and fills the shared stores; a failure of the first five fails the load. */
export async function appLoad(
	parent: () => Promise<{ appMetadata?: Record<string, unknown> | null }>,
	core: AppLoadCore,
	services: AppLoadServices
): Promise<AppLoadResult> {
	const { appMetadata } = await parent();
	const dirs = await core.getConfigDirs();
	currentConfigDir.set(dirs.current_config_dir as never);
	const system = await core.getSystemInfo();
	secrets.set(await core.getSecrets());
	const settings = await core.getSettings();
	// Every page of the run edits this one object; the save queue posts it.
	settingsSaver.use(settings);
	const defaultsConfig = await core.getDefaultsConfig();

	spokenLanguage.set(settings.spoken_language);
	otherLanguageCode.set((settings.other_language as { code?: string } | null | undefined)?.code ?? '');
	voiceActivation.set({
		enabled: Boolean(settings.voice_activation?.enabled),
		muteBindings: settings.voice_activation?.mute_toggle_bindings ?? [],
		listenWhileSpeaking: settings.voice_activation?.listen_while_speaking ?? false
	});
	cancelTtsBindings.set(settings.cancel_tts_bindings ?? []);
	globalPttBindings.set(settings.global_ptt_bindings ?? []);
	try {
		const mic = await core.getMicStatus();
		audio.update((state) => ({ ...state, isMuted: mic?.muted ?? false }));
	} catch {
		// the microphone keeps its last known state
	}
	showTokenCount.set(Boolean(settings.show_token_count));
	services.setCloudBaseUrl(settings.corvane_pro?.base_url ?? '');

	if (!get(disableUserAnalytics)) {
		try {
			const meta = appMetadata ?? {};
			if (!meta.aptabaseDisableTracking) {
				services.startUsageEvents({
					appVersion: system.core?.version ?? '',
					isDebug: false,
					...(typeof meta.aptabaseHost === 'string' ? { host: meta.aptabaseHost } : {}),
					...(typeof meta.aptabaseApiUrl === 'string' ? { apiUrl: meta.aptabaseApiUrl } : {})
				});
			}
			services.sendUsageEvent('App load', { voiceActivation: settings.voice_activation?.enabled });
		} catch (error) {
			console.error('Usage events failed:', error);
		}
	}
	try {
		await services.initErrorReporting();
	} catch (error) {
		console.error('Error reporting failed:', error);
	}
	return {
		configDirs: (dirs.config_dirs ?? []).filter((dir) => !dir.is_deleted),
		system,
		settings,
		defaultsConfig
	};
}
