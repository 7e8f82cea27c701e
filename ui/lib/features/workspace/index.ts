// The assistant workspace: the current configuration, its Corvanes' conversations and the terminal, the
// providers and model metadata, the per-Corvane save queue and the configuration layout.
export * from './state';
export * from './providers';
export * from './modelMetadata';
export * from './saveQueue';
