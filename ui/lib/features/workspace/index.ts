// The assistant workspace: the current configuration, its Corvanes' conversations and the terminal, the
// providers and model metadata, the per-Corvane save queue and the configuration layout.
export * from './state';
export * from './providers';
export * from './modelMetadata';
export * from './saveQueue';
export * from './names';
export { forgetConversation, withoutConversation } from './conversation';
export { configLoad, type ConfigLayoutData } from './configLoad';
export { createMuteToggle, focusCorvane, showError, toggleVoiceActivationDefault, type Navigation } from './actions';
export { default as ConfigLayout } from './ConfigLayout.svelte';
export { default as CorvaneAvatar } from './CorvaneAvatar.svelte';
export { default as DuplicateCorvaneModal } from './DuplicateCorvaneModal.svelte';
export { default as CorvaneSwapModal } from './CorvaneSwapModal.svelte';
export { default as AddConfigModal } from './AddConfigModal.svelte';
export { register, toTerminalEntry, CORE_TOAST_TIMEOUT_MS, type WorkspaceDeps } from './handlers';
