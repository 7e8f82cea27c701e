// The settings the UI mirrors from the core and keeps itself (language, secrets, bindings), and the settings page.
export * from './state';
export * from './signal';
export {
	register,
	bindingOwnerLabel,
	BINDING_TOAST_TIMEOUT_MS,
	type SettingsDeps,
	type SettingsTexts
} from './handlers';
export {
	applySpokenLanguage,
	createSettingsSaver,
	saveAllSettings,
	settingsSaver,
	whenSettled,
	type SettingsSaver,
	type SettingsSaverDeps
} from './saveQueue';
export {
	commitSecret,
	commitSecrets,
	createSecretsWriter,
	rewriteSecrets,
	secretsErrorText,
	secretsWriter,
	type SecretsWriter,
	type SecretsWriterDeps
} from './secretsWriter';
export { commitNumber, type NumberRule } from './commitNumber';
export { scrollToAnchor, ANCHOR_RETRIES_MS } from './scrollToAnchor';
export { settingsTabs, visibleSettingsTabs, findSettingsTab, type SettingsTab, type SettingsTabId } from './tabs';
export { audioDeviceLists, loadAudioDevices, type AudioDeviceLists } from './audioDevices';
export { tabView, type SettingsPageData, type TabContext, type TabView } from './tabViews';
export { askModal, modalAnswer } from './askModal';
export { default as SettingsPage } from './SettingsPage.svelte';
export { default as SettingsCard } from './SettingsCard.svelte';
export type { AppPreferences } from './preferences';
