import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { McpServerConfig } from '$lib/platform/core/records/configuration';
import type { SecretsMap } from '$lib/platform/core/records/settings';
import {
	createOauthFlow,
	deleteServer,
	oauthStateText,
	OAUTH_TIMEOUT_MS,
	saveServer,
	secretsWith,
	switchTool,
	type McpSaveDeps
} from './servers';

describe('secrets of a server', () => {
	it.each([
		['set', { openai: 'k', mcp_a: 'old' }, { name: 'mcp_a', value: 'new' }, { openai: 'k', mcp_a: 'new' }],
		['removed when emptied', { openai: 'k', mcp_a: 'old' }, { name: 'mcp_a', value: '' }, { openai: 'k' }],
		[
			'other empty entries dropped',
			{ openai: '', mcp_b: 'x' },
			{ name: 'mcp_a', value: 'v' },
			{ mcp_b: 'x', mcp_a: 'v' }
		]
	])('%s', (_name, map, secret, expected) => {
		expect(secretsWith(map as SecretsMap, secret)).toEqual(expected);
	});
});

describe('saving and removing', () => {
	const config = { name: 'notes', display_name: 'Notes', type: 'http' } as McpServerConfig;

	function deps(over: Partial<McpSaveDeps> = {}) {
		const calls: string[] = [];
		let map: SecretsMap = { openai: 'k', mcp_notes: 'old' };
		const record =
			(name: string, answer: unknown = undefined) =>
			async (...args: unknown[]) => {
				calls.push(args.length ? `${name} ${JSON.stringify(args[0])}` : name);
				return answer;
			};
		const all: McpSaveDeps = {
			rewriteSecrets: async (change) => {
				map = change(map);
				calls.push(`postSecrets ${JSON.stringify(map)}`);
				return true;
			},
			saveMcpServer: record('saveMcpServer') as McpSaveDeps['saveMcpServer'],
			deleteMcpServer: record('deleteMcpServer') as McpSaveDeps['deleteMcpServer'],
			connect: record('connect', { success: false, error: 'refused' }) as McpSaveDeps['connect'],
			reload: record('reload') as McpSaveDeps['reload'],
			closeAddForm: () => calls.push('close'),
			track: (name) => calls.push(name),
			fail: () => calls.push('fail'),
			log: { error: (text: string) => calls.push(text) },
			...over
		};
		return { all, calls };
	}

	it('posts the whole secrets map before the server, then connects one found by default', async () => {
		const { all, calls } = deps();
		const server = { ...config, discoverable_by_default: true };
		expect(await saveServer(all, { config: server, secret: { name: 'mcp_notes', value: 'new' } }, true)).toBe(true);
		expect(calls).toEqual([
			'postSecrets {"openai":"k","mcp_notes":"new"}',
			`saveMcpServer ${JSON.stringify(server)}`,
			'close',
			'reload',
			'connect "notes"',
			'Failed to connect to MCP server notes:',
			'reload',
			'MCP Server Added'
		]);
	});

	it.each([
		['the secrets', { rewriteSecrets: async () => false }, []],
		['the server', { saveMcpServer: () => Promise.reject(new Error('409')) }, ['fail']]
	])('stops when %s cannot be saved: the form stays', async (_name, over, tail) => {
		const { all, calls } = deps(over as Partial<McpSaveDeps>);
		expect(await saveServer(all, { config, secret: { name: 'mcp_notes', value: 'x' } }, true)).toBe(false);
		expect(calls.filter((call) => !call.startsWith('postSecrets'))).toEqual(tail);
	});

	it('an edit without a secret leaves the secrets alone', async () => {
		const { all, calls } = deps();
		await saveServer(all, { config, secret: null }, false);
		expect(calls).toEqual([`saveMcpServer ${JSON.stringify(config)}`, 'reload', 'MCP Server Updated']);
	});

	it('removing a server removes its secret, so a later server of that name cannot send the old token', async () => {
		const { all, calls } = deps();
		expect(await deleteServer(all, 'notes')).toBe(true);
		expect(calls).toEqual(['deleteMcpServer "notes"', 'postSecrets {"openai":"k"}', 'reload', 'MCP Server Removed']);
		const refused = deps({ deleteMcpServer: () => Promise.reject(new Error('500')) });
		expect(await deleteServer(refused.all, 'notes')).toBe(false);
		expect(refused.calls).toEqual(['fail']);
	});

	it('moves a tool’s switch at once and back when the core refuses', async () => {
		const tool = { name: 'search', is_enabled: undefined as boolean | undefined };
		let seen: boolean | undefined;
		let refuse!: (error: Error) => void;
		const asked = switchTool(
			tool,
			(enabled) => {
				seen = tool.is_enabled;
				expect(enabled).toBe(false);
				return new Promise((_, reject) => (refuse = reject));
			},
			{ error: () => {} }
		);
		expect(seen).toBe(false);
		refuse(new Error('down'));
		await asked;
		expect(tool.is_enabled).toBeUndefined();
	});
});

describe('authorization', () => {
	beforeEach(() => vi.useFakeTimers());
	afterEach(() => vi.useRealTimers());

	function flow(answer: () => Promise<unknown>) {
		const open = vi.fn();
		const track = vi.fn();
		const oauth = createOauthFlow({
			authorize: answer as never,
			open,
			track,
			log: { error: () => {} }
		});
		return { oauth, open, track };
	}

	it('opens the page, waits for the core, and gives up after five minutes', async () => {
		const { oauth, open, track } = flow(async () => ({ success: true, authorization_url: 'https://auth.example/x' }));
		await oauth.authorize('web');
		expect(open).toHaveBeenCalledWith('https://auth.example/x');
		expect(track).toHaveBeenCalledWith('MCP Server Authorized', { server: 'web' });
		expect(get(oauth).pending).toBe('web');
		vi.advanceTimersByTime(OAUTH_TIMEOUT_MS - 1);
		expect(get(oauth).pending).toBe('web');
		vi.advanceTimersByTime(1);
		expect(get(oauth)).toEqual({ pending: null, errors: { web: 'Authorization failed. Please try again.' } });
	});

	it('ends the wait on the core’s word, and a second server replaces the first', async () => {
		const { oauth } = flow(async () => ({ success: true }));
		await oauth.authorize('web');
		await oauth.authorize('docs');
		oauth.settled({ mcp_name: 'web', is_authorized: false, error: 'denied' });
		expect(get(oauth)).toEqual({ pending: 'docs', errors: { web: 'denied' } });
		oauth.settled({ mcp_name: 'docs', is_authorized: true });
		vi.advanceTimersByTime(OAUTH_TIMEOUT_MS);
		expect(get(oauth)).toEqual({ pending: null, errors: { web: 'denied' } });
	});

	it.each([
		['a refusal with its reason', async () => ({ success: false, error: 'No client id' }), 'No client id'],
		['a refusal without one', async () => ({ success: false }), 'Authorization failed. Please try again.'],
		['a failed call', () => Promise.reject(new Error('down')), 'Authorization failed. Please try again.']
	])('shows %s and stops waiting', async (_name, answer, text) => {
		const { oauth, open } = flow(answer);
		await oauth.authorize('web');
		expect(get(oauth)).toEqual({ pending: null, errors: { web: text } });
		expect(open).not.toHaveBeenCalled();
	});

	it('opens no address of another scheme and ends the wait when the page is left', async () => {
		const { oauth, open } = flow(async () => ({ success: true, authorization_url: 'javascript:alert(1)' }));
		await oauth.authorize('web');
		expect(open).not.toHaveBeenCalled();
		oauth.destroy();
		expect(get(oauth).pending).toBeNull();
		expect(vi.getTimerCount()).toBe(0);
	});

	it.each([
		[{ is_authorized: true, is_expired: false, can_refresh: false }, 'Authorized'],
		[{ is_authorized: true, is_expired: true, can_refresh: true }, 'Authorized'],
		[{ is_authorized: true, is_expired: true, can_refresh: false }, 'Authorization expired'],
		[undefined, 'Authorization required']
	])('reads %j as "%s"', (state, text) => {
		expect(oauthStateText(state)).toBe(text);
	});
});
