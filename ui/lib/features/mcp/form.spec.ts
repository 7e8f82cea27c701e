import { describe, expect, it } from 'vitest';
import type { McpServerConfig } from '$lib/platform/core/records/configuration';
import {
	fieldsFromConfig,
	filterServerName,
	formSecret,
	formToConfig,
	parseKeyValues,
	showsSecret,
	stdioDecision,
	validateForm,
	type McpFormFields
} from './form';

const fields = (over: Partial<McpFormFields> = {}): McpFormFields => ({
	...fieldsFromConfig(null),
	name: 'notes',
	display_name: 'Notes',
	url: 'https://notes.example/mcp',
	...over
});

const stdio: McpServerConfig = {
	...formToConfig(fields({ type: 'stdio', command: 'notes-mcp', args: '--root\n.', env: 'TOKEN=1' }), null),
	version: '1.2',
	disabled_tools: ['delete'],
	discoverable_by_default: true
};

describe('key-value lines', () => {
	it.each([
		['KEY=VALUE, trimmed', ' A = 1 ', { A: '1' }],
		['split at the first "="', 'Q=a=b', { Q: 'a=b' }],
		['a header with a colon and no "="', 'Authorization: Bearer x', { Authorization: 'Bearer x' }],
		['a colon line whose value holds an address', 'Link: https://a.example', { Link: 'https://a.example' }],
		['a bare address is skipped', 'https://a.example/mcp', null],
		['"=" first falls back to the colon', '=x:y', { '=x': 'y' }],
		['no separator or no key is skipped', 'plain\n:value\n=value', null],
		['an empty value is kept', 'EMPTY=', { EMPTY: '' }],
		['several lines, blank ones skipped', 'A=1\n\n  \nB: 2', { A: '1', B: '2' }]
	])('%s', (_name, text, expected) => {
		expect(parseKeyValues(text)).toEqual(expected);
	});
});

describe('form to server record', () => {
	it.each([
		[
			'http without authentication takes no secret and saves auth "none"',
			fields({ auth: 'none', headers: 'X-A=1' }),
			{
				type: 'http',
				auth: 'none',
				url: 'https://notes.example/mcp',
				headers: { 'X-A': '1' },
				command: null,
				args: null
			}
		],
		[
			'the same server switched to stdio: auth "api_key", url and headers null',
			fields({ auth: 'none', headers: 'X-A=1', type: 'stdio', command: ' docker ', args: 'mcp\n gateway \n\nrun' }),
			{ type: 'stdio', auth: 'api_key', url: null, headers: null, command: 'docker', args: ['mcp', 'gateway', 'run'] }
		],
		[
			'OAuth keeps a trimmed client id and the scopes',
			fields({ auth: 'oauth', oauth_client_id: ' abc ', oauth_scopes: ['read'] }),
			{ auth: 'oauth', oauth_client_id: 'abc', oauth_scopes: ['read'] }
		],
		[
			'empty OAuth fields and lists become null',
			fields({ auth: 'oauth', oauth_client_id: '  ', description: ' ' }),
			{ oauth_client_id: null, oauth_scopes: null, discovery_keywords: null, description: null, timeout: null }
		],
		[
			'an API key server sends no OAuth fields',
			fields({ oauth_client_id: 'abc', oauth_scopes: ['read'] }),
			{ auth: 'api_key', oauth_client_id: null, oauth_scopes: null }
		]
	])('%s', (_name, form, expected) => {
		expect(formToConfig(form, null)).toMatchObject(expected);
	});

	it('takes the edited record’s own fields along and puts its lines back into the form', () => {
		const form = fieldsFromConfig(stdio);
		expect(form).toMatchObject({ args: '--root\n.', env: 'TOKEN=1', type: 'stdio' });
		expect(formToConfig(form, stdio)).toEqual(stdio);
		expect(formToConfig(fieldsFromConfig(null), null)).toMatchObject({ version: null, discoverable_by_default: false });
	});

	it.each([
		['a valid server', fields(), {}, true],
		[
			'blank names',
			fields({ name: ' ', display_name: ' ' }),
			{ name: 'Name is required', display_name: 'Display name is required' },
			true
		],
		[
			'a taken name when new',
			fields({ name: 'files ' }),
			{ name: 'An MCP server with this name already exists' },
			true
		],
		['a taken name when editing', fields({ name: 'files' }), {}, false],
		['http without URL', fields({ url: ' ' }), { url: 'URL is required for HTTP/SSE transport' }, true],
		['stdio without command', fields({ type: 'stdio' }), { command: 'Command is required for STDIO transport' }, true]
	])('checks %s', (_name, form, errors, isNew) => {
		expect(validateForm(form, { isNew, existingNames: ['files'] })).toEqual(errors);
	});

	it('keeps only letters, digits and underscores of a typed name', () => {
		expect(filterServerName('my server!_2')).toBe('myserver_2');
	});
});

describe('the secret of a form', () => {
	it.each([
		['typed', fields({ secret: ' s3cret ' }), false, { name: 'mcp_notes', value: 's3cret' }],
		['emptied after one existed: it goes', fields({ secret: '' }), true, { name: 'mcp_notes', value: '' }],
		['none before, none typed: untouched', fields({ secret: '' }), false, null]
	])('%s', (_name, form, had, secret) => {
		expect(formSecret(form, had)).toEqual(secret);
	});

	it.each([
		['an API key server', fields(), true],
		['a server without authentication', fields({ auth: 'none' }), false],
		['a stdio server', fields({ type: 'stdio', auth: 'none' }), true],
		['a server without a name yet', fields({ name: '' }), false]
	])('the field shows for %s: %s', (_name, form, shown) => {
		expect(showsSecret(form)).toBe(shown);
	});
});

describe('saving a program server', () => {
	const http = formToConfig(fields(), null);
	const edited = (change: Partial<McpServerConfig>) => ({ ...stdio, ...change });
	it.each([
		['master, new stdio', true, stdio, null, 'confirm'],
		['master, stdio with its program as it was', true, edited({ display_name: 'Renamed' }), stdio, 'save'],
		['master, stdio with another argument', true, edited({ args: ['--root', '/'] }), stdio, 'confirm'],
		['master, stdio with arguments in another order', true, edited({ args: ['.', '--root'] }), stdio, 'confirm'],
		['master, stdio with another variable', true, edited({ env: { TOKEN: '2' } }), stdio, 'confirm'],
		['master, stdio with another command', true, edited({ command: 'sh' }), stdio, 'confirm'],
		['master, http turned into stdio', true, stdio, http, 'confirm'],
		['master, stdio turned into http', true, http, stdio, 'save'],
		['master, http', true, http, http, 'save'],
		['another client, new stdio', false, stdio, null, 'refuse'],
		['another client, stdio as it was', false, edited({ display_name: 'Renamed' }), stdio, 'refuse'],
		['another client, stdio with another argument', false, edited({ args: ['-c', 'x'] }), stdio, 'refuse'],
		['another client, stdio turned into http', false, http, stdio, 'refuse'],
		['another client, http', false, http, null, 'save']
	] as const)('%s: %s', (_name, master, config, before, decision) => {
		expect(stdioDecision(config, before, master)).toBe(decision);
	});
});
