// The Corvane editor: its page, the save chain of its changes, the AI provider and model choice, and the pieces
// other features share (the provider selector, the model selector, clearing a Corvane's conversation).
export * from './state';
export * from './save';
export * from './basics';
export * from './models';
export * from './history';
export * from './tts';
export * from './sound';
export { editorLoad } from './load';
export type { EditorContext, EditorData } from './context';
export { default as EditorPage } from './EditorPage.svelte';
export { default as EnhanceBackstoryModal } from './EnhanceBackstoryModal.svelte';
export { default as ProviderSelectorModal } from './ProviderSelectorModal.svelte';
export { default as ModelSelectorModal } from './ModelSelectorModal.svelte';
export { default as ModelSelectionButton } from './ModelSelectionButton.svelte';
export { default as TtsSection } from './TtsSection.svelte';
export { default as SoundSection } from './SoundSection.svelte';
