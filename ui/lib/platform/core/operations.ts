import table from './operations.json';
import type { HttpMethod } from './request';

export type ServiceName =
	| 'ConfigService'
	| 'CoreService'
	| 'VoicesService'
	| 'SecretsService'
	| 'SettingsService'
	| 'HudService'
	| 'MainService'
	| 'SystemService';

export interface OperationParam {
	/** Wire name, snake_case; the method's argument key is its camelCase form. */
	name: string;
	in: 'query' | 'path';
	type: 'string' | 'number' | 'boolean';
	default?: string | number | boolean;
}

/** One core operation: the wire contract the service classes and the stand-in core are checked against. */
export interface OperationSpec {
	service: ServiceName;
	name: string;
	method: HttpMethod;
	path: string;
	params: OperationParam[];
	body: 'none' | 'json' | 'multipart';
	/** TypeScript type of the JSON or multipart body. */
	bodyType?: string;
	/** What the answer is: nothing the UI reads, a boolean, a text, a list, a record, a record or null, or undefined by the UI. */
	answer: 'none' | 'boolean' | 'text' | 'list' | 'record' | 'record-or-null' | 'unknown';
	answerType: string;
}

export const OPERATIONS = table as OperationSpec[];

export { camelCase, takesArgument } from './codegen.mjs';
