// The memory editor of the Corvane editor: what the core remembers of a Corvane's conversations.
export * from './memories';
export { default as MemoryEditor } from './MemoryEditor.svelte';
