// @vitest-environment node
// Every row of the operation table against its class method, over real loopback HTTP.
import { readFileSync } from 'node:fs';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { generateServices } from './codegen.mjs';
import { CoreApiConfig } from './coreApiConfig';
import { ApiError } from './errors';
import { json, startLoopback, type Loopback } from './loopback.testing';
import { camelCase, OPERATIONS, takesArgument, type OperationSpec } from './operations';
import * as services from './services';

type Method = (arg?: Record<string, unknown>) => Promise<unknown>;
const classes = services as unknown as Record<string, Record<string, Method>>;

let server: Loopback;
const base = CoreApiConfig.BASE;
beforeAll(async () => {
	server = await startLoopback();
	CoreApiConfig.BASE = server.base;
});
afterEach(() => {
	server.seen.length = 0;
	server.handle(json(200, null));
});
afterAll(async () => {
	CoreApiConfig.BASE = base;
	await server.close();
});

const sample = { string: 'a b/c', number: 7.5, boolean: false } as const;

function argument(op: OperationSpec, withQuery: boolean): Record<string, unknown> | undefined {
	if (!takesArgument(op)) return undefined;
	const arg: Record<string, unknown> = {};
	for (const p of op.params) {
		if (p.in === 'path') arg[camelCase(p.name)] = `${p.name} 1/2`;
		else if (withQuery) arg[camelCase(p.name)] = sample[p.type];
	}
	if (op.body === 'json') arg.requestBody = { probe: op.name };
	if (op.body === 'multipart') arg.formData = { text: op.name };
	return arg;
}

const call = (op: OperationSpec, arg?: Record<string, unknown>) => classes[op.service][op.name](arg);

function expectedPath(op: OperationSpec): string {
	return op.path.replace(/\{(\w+)\}/g, (_slot, name: string) => encodeURIComponent(`${name} 1/2`));
}

describe('the operation table', () => {
	it('names each route and each operation once', () => {
		const twice = (keys: string[]) => keys.filter((key, at) => keys.indexOf(key) !== at);
		expect(twice(OPERATIONS.map((op) => `${op.method} ${op.path}`))).toEqual([]);
		expect(twice(OPERATIONS.map((op) => op.name))).toEqual([]);
	});

	it('gives every slot of a path its path parameter, and every path parameter its slot', () => {
		const mismatched = OPERATIONS.filter((op) => {
			const slots = [...op.path.matchAll(/\{([\w-]+)\}/g)].map((m) => m[1]).filter((slot) => slot !== 'api-version');
			const params = op.params.filter((p) => p.in === 'path').map((p) => p.name);
			return slots.sort().join() !== params.sort().join();
		}).map((op) => op.name);
		expect(mismatched).toEqual([]);
	});

	it('is what the service classes were generated from', () => {
		const source = readFileSync(new URL('./services.ts', import.meta.url), 'utf8');
		expect(source).toBe(generateServices(OPERATIONS));
	});

	it('names exactly the static methods of each class', () => {
		for (const [service, cls] of Object.entries(classes)) {
			const methods = Object.getOwnPropertyNames(cls).filter((name) => typeof cls[name] === 'function');
			expect(methods.sort(), service).toEqual(
				OPERATIONS.filter((op) => op.service === service)
					.map((op) => op.name)
					.sort()
			);
		}
	});
});

describe.each(OPERATIONS.map((op) => [`${op.service}.${op.name}`, op] as const))('%s', (_label, op) => {
	it('sends its method, path, parameters and body', async () => {
		await call(op, argument(op, true));
		const seen = server.seen[0];
		const url = new URL(seen.url, server.base);
		expect(seen.method).toBe(op.method);
		expect(url.pathname).toBe(expectedPath(op));
		const query = op.params.filter((p) => p.in === 'query');
		expect([...url.searchParams.keys()]).toEqual(query.map((p) => p.name));
		for (const p of query) expect(url.searchParams.get(p.name)).toBe(String(sample[p.type]));
		if (op.body === 'json') expect(JSON.parse(seen.body)).toEqual({ probe: op.name });
		if (op.body === 'multipart') expect(seen.headers['content-type']).toMatch(/^multipart\/form-data; boundary=/);
		if (op.body === 'none') expect(seen.body).toBe('');
	});

	it('sends its defaults and nothing else when no parameter is given', async () => {
		await call(op, argument(op, false));
		const url = new URL(server.seen[0].url, server.base);
		const defaults = op.params.filter((p) => p.in === 'query' && p.default !== undefined);
		expect(Object.fromEntries(url.searchParams)).toEqual(
			Object.fromEntries(defaults.map((p) => [p.name, String(p.default)]))
		);
	});

	it('maps 422 as the table says', async () => {
		server.handle(json(422, { detail: [] }));
		const error = await call(op, argument(op, true)).then(
			() => null,
			(e: unknown) => e
		);
		expect(error).toBeInstanceOf(ApiError);
		expect((error as ApiError).message).toBe(
			takesArgument(op)
				? 'Validation Error'
				: 'Generic Error: status: 422; status text: Unprocessable Entity; body: {\n  "detail": []\n}'
		);
	});
});
