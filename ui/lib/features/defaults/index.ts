// The defaults editor: what every Corvane inherits unless it says otherwise.
export * from './defaults';
export { default as DefaultsEditor } from './DefaultsEditor.svelte';
