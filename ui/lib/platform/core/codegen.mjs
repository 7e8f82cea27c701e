// Writes the service classes from the operation table, so the table stays the one source of the
// wire contract. Pure: no file access, so tests can regenerate and compare.

/** @param {string} wire */
export const camelCase = (wire) => wire.replace(/_([a-z0-9])/g, (_, c) => c.toUpperCase());

/** @param {{ params: unknown[], body: string }} op */
export const takesArgument = (op) => op.params.length > 0 || op.body !== 'none';

const SERVICE_ORDER = [
	'ConfigService',
	'CoreService',
	'VoicesService',
	'SecretsService',
	'SettingsService',
	'HudService',
	'MainService',
	'SystemService'
];

const BUILTIN_TYPES = new Set(['string', 'number', 'boolean', 'unknown', 'null']);

/** @param {string} type */
const typeNames = (type) => type.split(/[^A-Za-z0-9_]+/).filter((name) => name && !BUILTIN_TYPES.has(name));

/** @param {any} op */
function method(op) {
	const t = '\t';
	const fields = [];
	const destructure = [];
	const query = [];
	const path = [];
	for (const p of op.params) {
		const arg = camelCase(p.name);
		if (p.in === 'path') {
			fields.push(`${arg}: string;`);
			destructure.push(arg);
			path.push(`${p.name}: ${arg}`);
		} else {
			fields.push(`${arg}?: ${p.type} | null;`);
			destructure.push(p.default === undefined ? arg : `${arg} = ${JSON.stringify(p.default)}`);
			query.push(p.name === arg ? arg : `${p.name}: ${arg}`);
		}
	}
	// The configuration's creation declares a body that its caller never sends.
	const bodyOptional = op.name === 'createConfig';
	if (op.body === 'json') {
		fields.push(`requestBody${bodyOptional ? '?' : ''}: ${op.bodyType};`);
		destructure.push('requestBody');
	} else if (op.body === 'multipart') {
		fields.push(`formData: ${op.bodyType};`);
		destructure.push('formData');
	}

	const optionalArg = !op.params.some((p) => p.in === 'path') && (op.body === 'none' || bodyOptional);
	let signature = '()';
	if (takesArgument(op)) {
		const type = `{\n${fields.map((f) => `${t}${t}${f}`).join('\n')}\n${t}}`;
		signature = `({ ${destructure.join(', ')} }: ${type}${optionalArg ? ' = {}' : ''})`;
	}

	const options = [`method: '${op.method}'`, `url: '${op.path}'`];
	if (path.length) options.push(`path: { ${path.join(', ')} }`);
	if (query.length) options.push(`query: { ${query.join(', ')} }`);
	if (op.body === 'json') options.push('body: requestBody', "mediaType: 'application/json'");
	if (op.body === 'multipart') options.push('formData', "mediaType: 'multipart/form-data'");
	if (takesArgument(op)) options.push("errors: { 422: 'Validation Error' }");

	return [
		`${t}/** ${op.method} ${op.path} */`,
		`${t}public static ${op.name}${signature}: CancellablePromise<${op.answerType}> {`,
		`${t}${t}return request(CoreApiConfig, {`,
		options.map((o) => `${t}${t}${t}${o}`).join(',\n'),
		`${t}${t}});`,
		`${t}}`
	].join('\n');
}

/** @param {any[]} operations @returns {string} the source of services.ts */
export function generateServices(operations) {
	const types = new Set();
	for (const op of operations) {
		for (const name of typeNames(op.answerType)) types.add(name);
		if (op.bodyType) for (const name of typeNames(op.bodyType)) types.add(name);
	}
	const classes = SERVICE_ORDER.map((service) => {
		const members = operations.filter((op) => op.service === service).map(method);
		return `export class ${service} {\n${members.join('\n\n')}\n}`;
	});
	return [
		'// Generated from operations.json by generate.mjs; edit the table and regenerate.',
		"import type { CancellablePromise } from './CancellablePromise';",
		"import { CoreApiConfig } from './coreApiConfig';",
		`import type {\n${[...types]
			.sort()
			.map((n) => `\t${n}`)
			.join(',\n')}\n} from './records';`,
		"import { request } from './request';",
		'',
		classes.join('\n\n'),
		''
	].join('\n');
}
