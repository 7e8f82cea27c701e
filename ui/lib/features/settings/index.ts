// The settings the UI mirrors from the core and keeps itself (language, secrets, bindings).
export * from './state';
export * from './signal';
export {
	register,
	bindingOwnerLabel,
	BINDING_TOAST_TIMEOUT_MS,
	type SettingsDeps,
	type SettingsTexts
} from './handlers';
