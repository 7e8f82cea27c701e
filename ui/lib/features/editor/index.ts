// The Corvane editor.
export * from './state';
