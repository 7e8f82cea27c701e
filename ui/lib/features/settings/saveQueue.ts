import type { Readable } from 'svelte/store';
import { m } from '$lib/kit/i18n';
import { toastStore } from '$lib/kit/overlays';
import { serialSave } from '$lib/kit/utils/serialSave';
import { coreErrorText, CoreService, SettingsService } from '$lib/platform/core';
import type { OtherLanguageChoice, OtherLanguageResult, Settings } from '$lib/platform/core/records/settings';
import { isSpokenLanguageCode } from '$lib/features/setup';
import { cancelTtsBindings, globalPttBindings } from './state';

export interface SettingsSaverDeps {
	saveSettings(body: Settings): Promise<unknown>;
	setOtherLanguage(choice: OtherLanguageChoice): Promise<OtherLanguageResult>;
	toastError(message: string): void;
}

export interface SettingsSaver {
	/** Follows the one `Settings` object of the app layout's load, also a new one after a reload. */
	use(settings: Settings): void;
	/** The object it follows, for a change the core made itself that the next whole save must carry. */
	current(): Settings | null;
	/** Posts the whole object as it is when the request goes out; ends after a request sent after this call. */
	saveAllSettings(): Promise<void>;
	/** The other spoken language, stored by the core itself, in line with the whole saves. */
	setOtherLanguage(choice: OtherLanguageChoice): Promise<OtherLanguageResult>;
	whenSettled(): Promise<void>;
	readonly saving: Readable<boolean>;
}

/**
 * The spoken language an answer of `setOtherLanguage` leaves in the settings: one of the seven codes, or "other"
 * with the language. Written into the object as soon as the core answers, so that a whole save after it carries it.
 */
export function applySpokenLanguage(settings: Settings, result: OtherLanguageResult): string {
	const code = result.language?.code;
	if (isSpokenLanguageCode(code)) {
		settings.spoken_language = code;
		settings.other_language = null;
	} else {
		settings.spoken_language = 'other';
		settings.other_language = result.language;
	}
	return settings.spoken_language;
}

export function createSettingsSaver(deps: SettingsSaverDeps): SettingsSaver {
	let shared: Settings | null = null;
	const lane = serialSave(async () => {
		if (!shared) return;
		// A copy taken now: the request serialises its body only after a few awaits, and tabs keep editing.
		const body = JSON.parse(JSON.stringify(shared)) as Settings;
		try {
			await deps.saveSettings(body);
		} catch (error) {
			// The change stays in the object, so the next save sends it again.
			deps.toastError(m.settings_save_failed({ error: coreErrorText(error) }));
			return;
		}
		cancelTtsBindings.set(body.cancel_tts_bindings ?? []);
		globalPttBindings.set(body.global_ptt_bindings ?? []);
	});
	return {
		use(settings) {
			shared = settings;
		},
		current: () => shared,
		saveAllSettings: () => lane.save(),
		setOtherLanguage: (choice) =>
			lane.run(async () => {
				const result = await deps.setOtherLanguage(choice);
				if (shared) applySpokenLanguage(shared, result);
				return result;
			}),
		whenSettled: () => lane.whenSettled(),
		saving: lane.busy
	};
}

export const settingsSaver = createSettingsSaver({
	saveSettings: (body) => SettingsService.saveSettings({ requestBody: body }),
	setOtherLanguage: (choice) => CoreService.setOtherLanguage({ requestBody: choice }),
	toastError: (message) => toastStore.trigger({ message, type: 'error' })
});

export const saveAllSettings = (): Promise<void> => settingsSaver.saveAllSettings();
export const whenSettled = (): Promise<void> => settingsSaver.whenSettled();
