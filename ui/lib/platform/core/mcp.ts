import type { McpServerConfig } from './records/configuration';

export const mcpSecretName = (serverName: string): string => `mcp_${serverName}`;

const orNull = <T>(value: T | null | undefined): T | null => (value === undefined ? null : value);
const textOrNull = (value: string | null | undefined): string | null => (value && value.trim() ? value : null);
const listOrNull = <T>(value: T[] | null | undefined): T[] | null => (value && value.length > 0 ? value : null);
const mapOrNull = (value: Record<string, string> | null | undefined): Record<string, string> | null =>
	value && Object.keys(value).length > 0 ? value : null;

/**
 * The server record as the core expects it: every field present, null where the transport does not
 * use it, and the authentication fixed for stdio. Keys the UI does not know are kept.
 */
export function normalizeMcpServerConfig(config: McpServerConfig): McpServerConfig {
	const type = config.type ?? 'http';
	const stdio = type === 'stdio';
	const auth = stdio ? 'api_key' : (config.auth ?? 'api_key');
	const oauth = auth === 'oauth';
	return {
		...config,
		type,
		description: textOrNull(config.description),
		url: stdio ? null : orNull(config.url),
		headers: stdio ? null : mapOrNull(config.headers),
		command: stdio ? orNull(config.command) : null,
		args: stdio ? listOrNull(config.args) : null,
		env: stdio ? mapOrNull(config.env) : null,
		timeout: orNull(config.timeout),
		discovery_keywords: listOrNull(config.discovery_keywords),
		version: orNull(config.version),
		auth,
		oauth_client_id: oauth ? textOrNull(config.oauth_client_id?.trim()) : null,
		oauth_scopes: oauth ? listOrNull(config.oauth_scopes) : null,
		disabled_tools: orNull(config.disabled_tools),
		discoverable_by_default: config.discoverable_by_default ?? false
	};
}
