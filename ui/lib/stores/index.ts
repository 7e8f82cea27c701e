// The UI's shared stores. Other areas (core connection, session, updates) add their stores beside these.
export { STORAGE_KEYS, STORAGE_PREFIX, persistedStore, sessionStore } from './storage';
export * from './persisted';
export * from './session';
export * from './frame';
export { ttsLanguageFilter } from './ttsFilter';
export * from './signal';
export * from './media';
export * from './tour';
export * from './modal';
export * from './drawer';
export * from './toast';
export type * from './types';
