// The MCP server form as data: its fields from a server record and back, its checks, and what a save must ask
// first. A stdio server is a program the core starts with the user's rights, and the core also serves browsers on
// the network: so only the master client defines one, and only after the user has seen what will run.
import { m } from '$lib/kit/i18n';
import { mcpSecretName, normalizeMcpServerConfig } from '$lib/platform/core/mcp';
import type { McpAuth, McpServerConfig, McpTransport } from '$lib/platform/core/records/configuration';

export interface McpFormFields {
	name: string;
	display_name: string;
	description: string;
	type: McpTransport;
	url: string;
	command: string;
	args: string;
	env: string;
	headers: string;
	timeout: number | null;
	discovery_keywords: string[];
	auth: McpAuth;
	oauth_client_id: string;
	oauth_scopes: string[];
	secret: string;
}

/** A new server's name keeps only letters, digits and underscores, as it is typed. */
export const filterServerName = (text: string): string => text.replace(/[^A-Za-z0-9_]/g, '');

const keyValueLines = (map: Record<string, string> | null | undefined): string =>
	Object.entries(map ?? {})
		.map(([key, value]) => `${key}=${value}`)
		.join('\n');

export function fieldsFromConfig(config: McpServerConfig | null): McpFormFields {
	return {
		name: config?.name ?? '',
		display_name: config?.display_name ?? '',
		description: config?.description ?? '',
		type: config?.type ?? 'http',
		url: config?.url ?? '',
		command: config?.command ?? '',
		args: (config?.args ?? []).join('\n'),
		env: keyValueLines(config?.env),
		headers: keyValueLines(config?.headers),
		timeout: config?.timeout ?? null,
		discovery_keywords: [...(config?.discovery_keywords ?? [])],
		auth: config?.auth ?? 'api_key',
		oauth_client_id: config?.oauth_client_id ?? '',
		oauth_scopes: [...(config?.oauth_scopes ?? [])],
		secret: ''
	};
}

/**
 * "KEY=VALUE" lines, or "Header: value" where a line has no usable "=": a colon that is neither first nor the start
 * of "://" (so a bare address is no entry). Lines without a separator or key are skipped; no entry gives null.
 */
export function parseKeyValues(text: string): Record<string, string> | null {
	const entries: Record<string, string> = {};
	for (const raw of text.split('\n')) {
		const line = raw.trim();
		if (!line) continue;
		let at = line.indexOf('=');
		if (at <= 0) {
			const colon = line.indexOf(':');
			at = colon > 0 && !line.startsWith('://', colon) ? colon : -1;
		}
		if (at < 0) continue;
		const key = line.slice(0, at).trim();
		if (key) entries[key] = line.slice(at + 1).trim();
	}
	return Object.keys(entries).length > 0 ? entries : null;
}

/** One argument per non-empty line, each kept whole: arguments never become a shell line. */
export const parseArgs = (text: string): string[] =>
	text
		.split('\n')
		.map((line) => line.trim())
		.filter(Boolean);

export type McpFormErrors = Partial<Record<'name' | 'display_name' | 'url' | 'command', string>>;

export function validateForm(
	fields: McpFormFields,
	{ isNew, existingNames }: { isNew: boolean; existingNames: string[] }
): McpFormErrors {
	const errors: McpFormErrors = {};
	const name = fields.name.trim();
	if (!name) errors.name = m.mcp_name_required();
	else if (isNew && existingNames.includes(name)) errors.name = m.mcp_name_exists();
	if (!fields.display_name.trim()) errors.display_name = m.mcp_display_name_required();
	if (fields.type !== 'stdio' && !fields.url.trim()) errors.url = m.mcp_url_required();
	if (fields.type === 'stdio' && !fields.command.trim()) errors.command = m.mcp_command_required();
	return errors;
}

/** The record a save sends; the edited record's own fields (version, disabled tools, ...) come along. */
export function formToConfig(fields: McpFormFields, edited: McpServerConfig | null): McpServerConfig {
	const stdio = fields.type === 'stdio';
	const auth: McpAuth = stdio ? 'api_key' : fields.auth;
	return normalizeMcpServerConfig({
		...(edited ?? {}),
		name: fields.name.trim(),
		display_name: fields.display_name.trim(),
		description: fields.description.trim() || null,
		type: fields.type,
		url: stdio ? null : fields.url.trim(),
		command: stdio ? fields.command.trim() : null,
		args: stdio ? parseArgs(fields.args) : null,
		env: stdio ? parseKeyValues(fields.env) : null,
		headers: stdio ? null : parseKeyValues(fields.headers),
		timeout: typeof fields.timeout === 'number' && Number.isFinite(fields.timeout) ? fields.timeout : null,
		discovery_keywords: fields.discovery_keywords,
		version: edited?.version ?? null,
		auth,
		oauth_client_id: auth === 'oauth' ? fields.oauth_client_id : null,
		oauth_scopes: auth === 'oauth' ? fields.oauth_scopes : null,
		disabled_tools: edited?.disabled_tools ?? null,
		discoverable_by_default: edited?.discoverable_by_default ?? false
	});
}

export interface McpSecret {
	name: string;
	value: string;
}

/** The secret a save carries: a typed one, an emptied one that existed (it goes), else none. */
export function formSecret(fields: McpFormFields, hadSecret: boolean): McpSecret | null {
	const name = mcpSecretName(fields.name.trim());
	const value = fields.secret.trim();
	if (value) return { name, value };
	return hadSecret ? { name, value: '' } : null;
}

/** Whether the form shows the secret field: a named server that takes a key. */
export const showsSecret = (fields: McpFormFields): boolean =>
	fields.name.trim() !== '' && (fields.type === 'stdio' || fields.auth === 'api_key');

export type StdioDecision = 'save' | 'confirm' | 'refuse';

const sameList = (a: readonly unknown[], b: readonly unknown[]) =>
	a.length === b.length && a.every((item, i) => item === b[i]);
const sameMap = (a: Record<string, string> | null | undefined, b: Record<string, string> | null | undefined) =>
	sameList(Object.entries(a ?? {}).flat(), Object.entries(b ?? {}).flat());

/** Whether what the core would start differs from what it starts now (always for a new server). */
export function programChanged(config: McpServerConfig, edited: McpServerConfig | null): boolean {
	if (!edited || edited.type !== 'stdio') return true;
	return (
		(config.command ?? '') !== (edited.command ?? '') ||
		!sameList(config.args ?? [], edited.args ?? []) ||
		!sameMap(config.env, edited.env)
	);
}

/**
 * What saving the form does about the program: a client that is not the master never writes a stdio server
 * (nor turns one into another kind); the master confirms a program that is new or changed.
 */
export function stdioDecision(config: McpServerConfig, edited: McpServerConfig | null, master: boolean): StdioDecision {
	const touchesStdio = config.type === 'stdio' || edited?.type === 'stdio';
	if (!touchesStdio) return 'save';
	if (!master) return 'refuse';
	return config.type === 'stdio' && programChanged(config, edited) ? 'confirm' : 'save';
}
