// Voice lists: the language filter and the user's marks.
export * from './state';
export { previewPhrases, pickPhrase } from './previewPhrases';
export { default as VoicePreviewButton } from './VoicePreviewButton.svelte';
