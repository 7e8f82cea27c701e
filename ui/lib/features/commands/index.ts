// The Commands section of the Corvane editor: the list with its groups, the edit-command drawer and its actions.
export * from './state';
export * from './groups';
export * from './summary';
export * from './actions';
export { corvaneWriter, type CorvaneWriter, type CorvaneTarget } from './saves';
export { default as CommandList } from './CommandList.svelte';
export { default as CommandEditorDrawer } from './CommandEditorDrawer.svelte';
export { default as CommandActionEditor } from './CommandActionEditor.svelte';
export { default as CommandActionSummary } from './CommandActionSummary.svelte';
