// What the MCP server list does with the core: saving and removing a server with its secret, switching a tool
// at once and back on failure, and the one pending authorization with its time limit.
import { writable, type Readable } from 'svelte/store';
import { m } from '$lib/kit/i18n';
import { mcpSecretName } from '$lib/platform/core/mcp';
import type { McpActionResult, McpServerConfig, McpServerEntry } from '$lib/platform/core/records/configuration';
import type { SecretsMap } from '$lib/platform/core/records/settings';
import type { McpSecret } from './form';

/** How long an authorization may wait for the core's answer. */
export const OAUTH_TIMEOUT_MS = 300_000;

export const toolIsOn = (tool: { is_enabled?: boolean }): boolean => tool.is_enabled !== false;

/** "Authorized" (also when expired but able to refresh), "Authorization expired" or "Authorization required". */
export function oauthStateText(oauth: McpServerEntry['oauth']): string {
	if (!oauth?.is_authorized) return m.mcp_oauth_not_authorized();
	return oauth.is_expired && !oauth.can_refresh ? m.mcp_oauth_expired() : m.mcp_oauth_authorized();
}

export type StatusDot = 'error' | 'connected' | 'disconnected' | 'disabled';

export function statusOf(entry: McpServerEntry): StatusDot {
	if (!entry.is_enabled) return 'disabled';
	if (entry.error) return 'error';
	return entry.is_connected ? 'connected' : 'disconnected';
}

export function mcpToolsCountText(tools: McpServerEntry['tools']): string {
	const count = tools.length;
	const enabled = tools.filter(toolIsOn).length;
	if (enabled < count) return m.mcp_tools_count_partial({ enabled, count });
	return count === 1 ? m.mcp_tools_count_one() : m.mcp_tools_count({ count });
}

/** The whole secrets map after a form's secret: set, or removed when emptied; empty entries never stay. */
export function secretsWith(map: SecretsMap, secret: McpSecret): SecretsMap {
	const next: SecretsMap = { ...map, [secret.name]: secret.value };
	if (!secret.value) delete next[secret.name];
	return Object.fromEntries(Object.entries(next).filter(([, value]) => value !== '' && value != null));
}

export interface McpSaveDeps {
	rewriteSecrets(change: (map: SecretsMap) => SecretsMap): Promise<boolean>;
	saveMcpServer(config: McpServerConfig): Promise<unknown>;
	deleteMcpServer(name: string): Promise<unknown>;
	connect(name: string): Promise<McpActionResult>;
	reload(): Promise<unknown>;
	closeAddForm(): void;
	track(name: string, props: Record<string, unknown>): void;
	/** Shows a failed save or delete. */
	fail(error: unknown): void;
	log: Pick<Console, 'error'>;
}

/** Saves a form's answer in the order the core needs: the secret first, then the server, then connects. */
export async function saveServer(
	deps: McpSaveDeps,
	{ config, secret }: { config: McpServerConfig; secret: McpSecret | null },
	fromAddForm: boolean
): Promise<boolean> {
	if (secret && !(await deps.rewriteSecrets((map) => secretsWith(map, secret)))) return false;
	try {
		await deps.saveMcpServer(config);
	} catch (error) {
		deps.fail(error);
		return false;
	}
	if (fromAddForm) deps.closeAddForm();
	await deps.reload();
	if (config.discoverable_by_default) {
		try {
			const answer = await deps.connect(config.name);
			if (!answer.success && answer.error)
				deps.log.error(`Failed to connect to MCP server ${config.name}:`, answer.error);
		} catch (error) {
			deps.log.error(`Error connecting to MCP server ${config.name}:`, error);
		}
		await deps.reload();
	}
	deps.track(fromAddForm ? 'MCP Server Added' : 'MCP Server Updated', { server: config.name });
	return true;
}

/** Removes the server, then its secret: a later server of that name must not send the old token. */
export async function deleteServer(deps: McpSaveDeps, name: string): Promise<boolean> {
	try {
		await deps.deleteMcpServer(name);
	} catch (error) {
		deps.fail(error);
		return false;
	}
	const secret = mcpSecretName(name);
	await deps.rewriteSecrets((map) => secretsWith(map, { name: secret, value: '' }));
	await deps.reload();
	deps.track('MCP Server Removed', { server: name });
	return true;
}

/** A tool's switch moves at once; `apply` asks the core, and a refusal puts it back. */
export async function switchTool(
	tool: { name: string; is_enabled?: boolean },
	apply: (enabled: boolean) => Promise<unknown>,
	log: Pick<Console, 'error'> = console
): Promise<void> {
	const before = tool.is_enabled;
	const next = !toolIsOn(tool);
	tool.is_enabled = next;
	try {
		await apply(next);
	} catch (error) {
		tool.is_enabled = before;
		log.error('Failed to toggle MCP tool:', error);
	}
}

export interface OauthState {
	pending: string | null;
	errors: Record<string, string>;
}

export interface OauthDeps {
	authorize(name: string): Promise<McpActionResult>;
	/** Opens the authorization page outside the app. */
	open(url: string): unknown;
	track(name: string, props: Record<string, unknown>): void;
	log: Pick<Console, 'error'>;
}

export interface OauthFlow extends Readable<OauthState> {
	authorize(name: string): Promise<void>;
	/** The core's word on an authorization; true when the list should load again. */
	settled(message: { mcp_name: string; is_authorized: boolean; error?: string | null }): void;
	clearError(name: string): void;
	/** Leaving the page ends any wait. */
	destroy(): void;
}

// Only web addresses go to the browser: the core's answer is outside input.
const isWebAddress = (url: string) => url.startsWith('https://') || url.startsWith('http://');

export function createOauthFlow(deps: OauthDeps): OauthFlow {
	const state = writable<OauthState>({ pending: null, errors: {} });
	let current: OauthState = { pending: null, errors: {} };
	let timer: ReturnType<typeof setTimeout> | undefined;
	const set = (next: Partial<OauthState>) => {
		current = { ...current, ...next };
		state.set(current);
	};
	const withError = (name: string, text: string | null) => {
		const errors = { ...current.errors };
		if (text === null) delete errors[name];
		else errors[name] = text;
		return errors;
	};
	const end = () => {
		clearTimeout(timer);
		timer = undefined;
		set({ pending: null });
	};

	async function authorize(name: string) {
		end();
		timer = setTimeout(() => {
			if (current.pending === name) {
				timer = undefined;
				set({ pending: null, errors: withError(name, m.mcp_oauth_failed()) });
			}
		}, OAUTH_TIMEOUT_MS);
		set({ pending: name, errors: withError(name, null) });
		let answer: McpActionResult;
		try {
			answer = await deps.authorize(name);
		} catch (error) {
			if (current.pending === name) end();
			set({ errors: withError(name, m.mcp_oauth_failed()) });
			deps.log.error('Failed to start MCP authorization:', error);
			return;
		}
		if (answer.success && answer.authorization_url && isWebAddress(answer.authorization_url))
			void deps.open(answer.authorization_url);
		if (!answer.success) {
			if (current.pending === name) end();
			set({ errors: withError(name, answer.error || m.mcp_oauth_failed()) });
			return;
		}
		deps.track('MCP Server Authorized', { server: name });
	}

	return {
		subscribe: state.subscribe,
		authorize,
		settled(message) {
			if (message.mcp_name === current.pending) end();
			if (message.is_authorized) set({ errors: withError(message.mcp_name, null) });
			else if (message.error) set({ errors: withError(message.mcp_name, message.error) });
		},
		clearError: (name) => set({ errors: withError(name, null) }),
		destroy: end
	};
}
