// The assistant workspace: the current configuration, its Corvanes' conversations and the terminal.
export * from './state';
export { register, toTerminalEntry, CORE_TOAST_TIMEOUT_MS, type WorkspaceDeps } from './handlers';
