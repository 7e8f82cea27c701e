// Key bindings and input recording: the recorders, the binding editor, the section registries and key names.
export * from './sections';
export { KeyboardActionKey } from './keyboardKeys';
