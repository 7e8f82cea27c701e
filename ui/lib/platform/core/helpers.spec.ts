import { describe, expect, it } from 'vitest';
import { ApiError, CancelError } from './errors';
import { coreErrorText } from './errorText';
import { corvaneFileFor, visibleCorvanes } from './files';
import { normalizeMcpServerConfig } from './mcp';
import type { CorvanesConfig, McpServerConfig } from './records/configuration';

describe('MCP server records', () => {
	const base: McpServerConfig = {
		name: 'web_search',
		display_name: 'Web search',
		description: '',
		type: 'stdio',
		url: 'http://127.0.0.1:1/mcp',
		headers: { A: 'b' },
		command: 'docker',
		args: ['mcp', 'run'],
		env: { K: 'v' },
		discovery_keywords: [],
		auth: 'oauth',
		oauth_client_id: 'id',
		oauth_scopes: ['s'],
		future_field: { kept: true }
	};

	it('stdio sends url and headers as null and auth api_key', () => {
		expect(normalizeMcpServerConfig(base)).toEqual({
			...base,
			description: null,
			url: null,
			headers: null,
			timeout: null,
			discovery_keywords: null,
			version: null,
			auth: 'api_key',
			oauth_client_id: null,
			oauth_scopes: null,
			disabled_tools: null,
			discoverable_by_default: false
		});
	});

	it('http sends command, args and env as null and keeps its oauth fields', () => {
		const out = normalizeMcpServerConfig({
			...base,
			type: 'http',
			oauth_client_id: '  ',
			version: '1.2',
			disabled_tools: ['t']
		});
		expect(out).toMatchObject({
			type: 'http',
			url: base.url,
			headers: base.headers,
			command: null,
			args: null,
			env: null,
			auth: 'oauth',
			oauth_client_id: null,
			oauth_scopes: ['s'],
			version: '1.2',
			disabled_tools: ['t'],
			future_field: { kept: true }
		});
	});

	it('http without auth reads api_key and drops oauth fields', () => {
		const { auth: _auth, ...noAuth } = base;
		expect(normalizeMcpServerConfig({ ...noAuth, type: 'sse' } as McpServerConfig)).toMatchObject({
			auth: 'api_key',
			oauth_client_id: null,
			oauth_scopes: null
		});
	});
});

describe('Corvane files', () => {
	it('builds the file record from a name alone', () => {
		expect(corvaneFileFor('Ava Blue')).toEqual({
			file: 'Ava Blue.yaml',
			name: 'Ava Blue',
			is_deleted: false,
			avatar: ''
		});
	});

	it('shows only Corvanes that have a file that is not deleted', () => {
		const config = {
			corvanes: { Clippy: { name: 'Clippy' }, Ghost: { name: 'Ghost' }, Old: { name: 'Old' } }
		} as CorvanesConfig;
		const files = [corvaneFileFor('Clippy'), { ...corvaneFileFor('Old'), is_deleted: true }];
		expect(visibleCorvanes(config, files).map(([name]) => name)).toEqual(['Clippy']);
	});
});

describe('the text a caller shows for a failed call', () => {
	const apiError = (body: unknown) =>
		new ApiError(
			{ method: 'GET', url: '/x' },
			{ url: 'http://h/x', ok: false, status: 404, statusText: 'Not Found', body },
			'Not Found'
		);

	it.each([
		['a text detail', apiError({ detail: "Config 'X' not found" }), undefined, "Config 'X' not found"],
		[
			'a validation list',
			apiError({ detail: [{ loc: ['query', 'a'], msg: 'Field required' }, { msg: 'bad' }] }),
			undefined,
			'Field required; bad'
		],
		['no detail falls back to the message', apiError({}), undefined, 'Not Found'],
		['a text body falls back', apiError('oops'), 'Could not load', 'Could not load'],
		['a cancelled call', new CancelError('Request aborted'), undefined, 'Request aborted'],
		['a transport error', new TypeError('fetch failed'), undefined, 'fetch failed'],
		['anything else', 'boom', undefined, 'boom']
	])('%s', (_label, error, fallback, text) => {
		expect(coreErrorText(error, fallback)).toBe(text);
	});
});
