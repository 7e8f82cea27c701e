// The user's sound files: the tree with its players, the file chooser of audio actions and the library drawer.
export * from './library';
export { default as AudioLibraryTree } from './AudioLibraryTree.svelte';
export { default as AudioFilePlayer } from './AudioFilePlayer.svelte';
export { default as AudioFileChooserModal } from './AudioFileChooserModal.svelte';
export { default as AudioLibraryDrawer } from './AudioLibraryDrawer.svelte';
export { default as EmbeddingInspector } from './EmbeddingInspector.svelte';
