// The product tour: the places it visits, its overlay and popup.
export * from './steps';
export { default as OutsideEditorAnchor } from './OutsideEditorAnchor.svelte';
