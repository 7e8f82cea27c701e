// Voices: the pickers of every text-to-speech provider, the voice dialog with the user's marks and language filter,
// the preview button and its phrases, and the language names and flags these show.
export * from './state';
export * from './voiceList';
export * from './languageNames';
export { previewPhrases, pickPhrase } from './previewPhrases';
export { NEUTRAL_SOUND, sendPreview, type PreviewInput } from './previewRequest';
export { createCompatibleVoices, type CompatibleTriple } from './compatibleVoices';
export { default as VoicePreviewButton, default as TtsPreviewButton } from './VoicePreviewButton.svelte';
export { default as VoicePicker } from './VoicePicker.svelte';
export { default as VoiceDialog } from './VoiceDialog.svelte';
export { default as VoiceByProvider, type SelectedVoice } from './VoiceByProvider.svelte';
export { default as PocketTtsVoicePicker } from './PocketTtsVoicePicker.svelte';
export { default as VoiceLanguageWarning } from './VoiceLanguageWarning.svelte';
export { default as SpokenLanguagePill } from './SpokenLanguagePill.svelte';
