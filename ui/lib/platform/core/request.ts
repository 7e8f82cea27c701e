import { CancellablePromise, type OnCancel } from './CancellablePromise';
import type { CoreApiConfigFields } from './coreApiConfig';
import { ApiError, CoreTransportError } from './errors';

export type HttpMethod = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

export interface ApiRequestOptions {
	method: HttpMethod;
	url: string;
	path?: Record<string, unknown>;
	query?: Record<string, unknown>;
	body?: unknown;
	formData?: Record<string, unknown>;
	mediaType?: string;
	errors?: Record<number, string>;
	headers?: Record<string, unknown>;
	responseHeader?: string;
}

export interface ApiResult {
	url: string;
	ok: boolean;
	status: number;
	statusText: string;
	body: unknown;
}

const STATUS_TEXTS: Record<number, string> = {
	400: 'Bad Request',
	401: 'Unauthorized',
	403: 'Forbidden',
	404: 'Not Found',
	500: 'Internal Server Error',
	502: 'Bad Gateway',
	503: 'Service Unavailable'
};

const ABORT_REASON = 'The user aborted a request.';

const isBlob = (value: unknown): value is Blob => typeof Blob !== 'undefined' && value instanceof Blob;

/** Percent-encodes a value as exactly one path segment (RFC 3986 unreserved characters stay). */
export function encodePathSegment(value: string): string {
	return encodeURIComponent(value).replace(/[!'()*]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`);
}

export function getQueryString(query: Record<string, unknown>): string {
	const pairs: string[] = [];
	const append = (key: string, value: unknown): void => {
		pairs.push(`${encodeURIComponent(key)}=${encodeURIComponent(String(value))}`);
	};
	const walk = (key: string, value: unknown): void => {
		if (value === undefined || value === null) return;
		if (Array.isArray(value)) {
			for (const item of value) walk(key, item);
		} else if (typeof value === 'object' && !(value instanceof Date)) {
			for (const [sub, item] of Object.entries(value)) walk(`${key}[${sub}]`, item);
		} else {
			append(key, value);
		}
	};
	for (const [key, value] of Object.entries(query)) walk(key, value);
	return pairs.length > 0 ? `?${pairs.join('&')}` : '';
}

export function getUrl(config: CoreApiConfigFields, options: ApiRequestOptions): string {
	const encoder = config.ENCODE_PATH ?? encodePathSegment;
	const path = options.url
		.replace('{api-version}', config.VERSION)
		.replace(/\{(.*?)\}/g, (slot: string, name: string) => {
			const values = options.path;
			if (values && Object.prototype.hasOwnProperty.call(values, name) && values[name] != null) {
				return encoder(String(values[name]));
			}
			return slot;
		});
	const url = config.BASE + path;
	return options.query ? url + getQueryString(options.query) : url;
}

export function getFormData(options: ApiRequestOptions): FormData | undefined {
	if (!options.formData) return undefined;
	const form = new FormData();
	const add = (key: string, value: unknown): void => {
		if (value === undefined || value === null) return;
		if (typeof value === 'string' || isBlob(value)) form.append(key, value);
		else form.append(key, JSON.stringify(value));
	};
	for (const [key, value] of Object.entries(options.formData)) {
		if (Array.isArray(value)) value.forEach((item) => add(key, item));
		else add(key, value);
	}
	return form;
}

type Resolvable<T> = T | ((options: ApiRequestOptions) => T | Promise<T>) | undefined;

async function resolve<T>(options: ApiRequestOptions, value: Resolvable<T>): Promise<T | undefined> {
	return typeof value === 'function' ? (value as (o: ApiRequestOptions) => T | Promise<T>)(options) : value;
}

function base64(text: string): string {
	const bytes = new TextEncoder().encode(text);
	let binary = '';
	for (const byte of bytes) binary += String.fromCharCode(byte);
	return btoa(binary);
}

export async function getHeaders(config: CoreApiConfigFields, options: ApiRequestOptions): Promise<Headers> {
	const [token, username, password, extra] = await Promise.all([
		resolve(options, config.TOKEN),
		resolve(options, config.USERNAME),
		resolve(options, config.PASSWORD),
		resolve(options, config.HEADERS)
	]);
	const merged: Record<string, unknown> = { Accept: 'application/json', ...extra, ...options.headers };
	const headers = new Headers();
	for (const [key, value] of Object.entries(merged)) {
		if (value !== undefined && value !== null) headers.set(key, String(value));
	}
	if (token) headers.set('Authorization', `Bearer ${token}`);
	if (username && password) headers.set('Authorization', `Basic ${base64(`${username}:${password}`)}`);
	if (options.body != null) {
		if (options.mediaType) headers.set('Content-Type', options.mediaType);
		else if (isBlob(options.body)) headers.set('Content-Type', options.body.type || 'application/octet-stream');
		else if (typeof options.body === 'string') headers.set('Content-Type', 'text/plain');
		else headers.set('Content-Type', 'application/json');
	}
	return headers;
}

function getRequestBody(options: ApiRequestOptions): BodyInit | undefined {
	const body = options.body;
	if (body == null) return undefined;
	const isJson = options.mediaType?.includes('/json') || options.mediaType?.includes('+json');
	if (!isJson && (typeof body === 'string' || isBlob(body))) return body;
	return JSON.stringify(body);
}

async function readBody(response: Response): Promise<unknown> {
	if (response.status === 204) return undefined;
	const text = await response.text();
	try {
		return JSON.parse(text);
	} catch {
		return text;
	}
}

function stringifyBody(body: unknown): string {
	try {
		return JSON.stringify(body, null, 2) ?? 'undefined';
	} catch {
		return 'undefined';
	}
}

export function checkStatus(options: ApiRequestOptions, result: ApiResult): void {
	const known = { ...STATUS_TEXTS, ...options.errors }[result.status];
	if (known) throw new ApiError(options, result, known);
	if (!result.ok) {
		const status = result.status ?? 'unknown';
		const statusText = result.statusText || 'unknown';
		throw new ApiError(
			options,
			result,
			`Generic Error: status: ${status}; status text: ${statusText}; body: ${stringifyBody(result.body)}`
		);
	}
}

async function send(
	config: CoreApiConfigFields,
	options: ApiRequestOptions,
	url: string,
	headers: Headers,
	body: BodyInit | undefined,
	onCancel: OnCancel
): Promise<Response> {
	const controller = new AbortController();
	onCancel(() => controller.abort(new DOMException(ABORT_REASON, 'AbortError')));
	try {
		return await fetch(url, {
			method: options.method,
			headers,
			body,
			signal: controller.signal,
			credentials: config.WITH_CREDENTIALS ? config.CREDENTIALS : 'omit'
		});
	} catch (error) {
		throw error instanceof TypeError ? new CoreTransportError(error) : error;
	}
}

/** The one road of every core call. No time-out and no retries: a caller that needs a limit cancels. */
export function request<T>(config: CoreApiConfigFields, options: ApiRequestOptions): CancellablePromise<T> {
	return new CancellablePromise<T>((resolvePromise, reject, onCancel) => {
		(async () => {
			const url = getUrl(config, options);
			const formData = getFormData(options);
			const headers = await getHeaders(config, options);
			if (onCancel.isCancelled) return;
			const body = formData ?? getRequestBody(options);
			const response = await send(config, options, url, headers, body, onCancel);
			let answer = await readBody(response);
			if (options.responseHeader) {
				const header = response.headers.get(options.responseHeader);
				if (header !== null) answer = header;
			}
			const result: ApiResult = {
				url,
				ok: response.ok,
				status: response.status,
				statusText: response.statusText,
				body: answer
			};
			checkStatus(options, result);
			resolvePromise(answer as T);
		})().catch(reject);
	});
}
