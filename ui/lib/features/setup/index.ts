// The setup the start page and the settings page share: permissions, languages, the Star Citizen setup.
export * from './languages';
export * from './permissions';
export * from './starCitizen';
export { hudSupported, starCitizenCore } from './core';
export { default as PermissionsCard } from './PermissionsCard.svelte';
export { default as LanguageRadioGroup } from './LanguageRadioGroup.svelte';
export { default as GameFolderPicker } from './GameFolderPicker.svelte';
export { default as StarCitizenSetupCard } from './StarCitizenSetupCard.svelte';
export { register, GAMELOG_SETTINGS_PATH, type SetupDeps } from './handlers';
export { default as LanguageFlag } from './LanguageFlag.svelte';
