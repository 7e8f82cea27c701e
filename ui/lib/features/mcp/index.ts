// MCP servers of a Corvane: the editor's server list with its form, authorization and the core's state messages.
export { default as McpServerList } from './McpServerList.svelte';
export { default as McpServerForm } from './McpServerForm.svelte';
