// The UI's shared stores. Other areas (core connection, session, updates) add their stores beside these.
export { STORAGE_KEYS, STORAGE_PREFIX, persistedStore, sessionStore } from './storage';
export * from './workspaceState';
export * from './settingsState';
export * from './voicesState';
export * from './editorState';
export * from './signal';
export * from './media';
export * from './tour';
export * from './modal';
export * from './modalNames';
export * from './drawer';
export * from './toast';
