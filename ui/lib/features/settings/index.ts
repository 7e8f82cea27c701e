// The settings the UI mirrors from the core and keeps itself (language, secrets, bindings).
export * from './state';
export * from './signal';
