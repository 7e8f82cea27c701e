// The chat of the configuration page: the terminal of every line, the channel view, the input panel with its
// slash commands, and the conversation tools they share.
export * from './state';
export { conversationText, copyConversation, clearHistory, condense, showSummary } from './tools';
export { default as ChatPage } from './ChatPage.svelte';
