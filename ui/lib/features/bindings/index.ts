// Key bindings and input recording: the recorders, the binding editor, the section registries and key names.
export * from './sections';
export { KeyboardActionKey } from './keyboardKeys';
export * from './recorder';
export { default as KeyRecorderModal } from './KeyRecorderModal.svelte';
export { default as MouseRecorderModal } from './MouseRecorderModal.svelte';
export { default as BindingField } from './BindingField.svelte';
export { default as BindingEditor, default as KeyBindingsInput } from './BindingEditor.svelte';
