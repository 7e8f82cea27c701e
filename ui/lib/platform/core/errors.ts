import type { ApiRequestOptions, ApiResult } from './request';
import { redactRequestOptions, redactUrl } from './redact';

/** A core call that got an answer whose status is not a success. */
export class ApiError extends Error {
	public readonly url: string;
	public readonly status: number;
	public readonly statusText: string;
	public readonly body: unknown;
	public readonly request: ApiRequestOptions;

	constructor(request: ApiRequestOptions, response: ApiResult, message: string) {
		super(message);
		this.name = 'ApiError';
		// Provider keys travel in the query and secrets in some bodies; errors get logged and reported.
		this.url = redactUrl(response.url);
		this.status = response.status;
		this.statusText = response.statusText;
		this.body = response.body;
		this.request = redactRequestOptions(request);
	}
}

/**
 * A core call that got no answer at all (the core is gone, the address is wrong). It stays the `TypeError` that
 * fetch raises, with the same message, so callers that test for that keep working; its own name tells it apart
 * from the UI's programming errors, which are `TypeError`s too.
 */
export class CoreTransportError extends TypeError {
	constructor(cause: TypeError) {
		super(cause.message, { cause });
		this.name = 'CoreTransportError';
	}
}

export class CancelError extends Error {
	constructor(message: string) {
		super(message);
		this.name = 'CancelError';
	}

	get isCancelled(): boolean {
		return true;
	}
}
