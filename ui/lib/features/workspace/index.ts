// The assistant workspace: the current configuration, its Corvanes' conversations and the terminal.
export * from './state';
