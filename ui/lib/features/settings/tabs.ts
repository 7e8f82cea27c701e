// The tabs of the settings page: the settings section table (also what the chat's commands and links name), in the
// order of the navigation.
import { resolveSection, settingsSections, type SectionEntry, type SettingsSectionId } from '$lib/features/bindings';

export type SettingsTab = SectionEntry;
export type SettingsTabId = SettingsSectionId;

export const settingsTabs = settingsSections;

/** The tabs shown: the HUD tab only with a core that supports the overlay. */
export function visibleSettingsTabs(hudSupported: boolean | null | undefined): SettingsTab[] {
	return settingsTabs.filter((tab) => tab.id !== 'hud' || hudSupported === true);
}

/** The shown tab a link's "tab" value names by id or alias, in any letter case; none for anything else. */
export function findSettingsTab(
	tabs: readonly SettingsTab[],
	value: string | null | undefined
): SettingsTab | undefined {
	return resolveSection(tabs, value ?? '');
}
