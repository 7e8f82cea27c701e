/** The error of every failed web API call; callers branch on `status` (400 outdated terms, 429 rate limit). */
export class WebApiError extends Error {
	readonly status: number;
	readonly code: string;

	constructor(status: number, code: string, message: string) {
		super(message);
		this.name = 'WebApiError';
		this.status = status;
		this.code = code;
	}

	/** Builds the error from a failed answer; a body that is not a JSON object counts as empty. */
	static fromBody(status: number, body: unknown): WebApiError {
		const fields = body && typeof body === 'object' ? (body as Record<string, unknown>) : {};
		const code = typeof fields.error === 'string' && fields.error ? fields.error : 'unknown';
		const message = typeof fields.message === 'string' && fields.message ? fields.message : `HTTP ${status}`;
		return new WebApiError(status, code, message);
	}
}
