// Updates of the application: what the native updater reports, and the cards that show it.
export * from './state';
export { default as AboutPanel } from './AboutPanel.svelte';
export { default as ChangelogPanel } from './ChangelogPanel.svelte';
