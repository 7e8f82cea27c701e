import { ApiError } from './errors';

function detailText(detail: unknown): string | undefined {
	if (typeof detail === 'string') return detail || undefined;
	// Validation answers carry a list of {loc, msg, type}.
	if (Array.isArray(detail) && detail.length > 0) {
		return detail
			.map((item) => (item && typeof item === 'object' && 'msg' in item ? String(item.msg) : JSON.stringify(item)))
			.join('; ');
	}
	return undefined;
}

/** What a caller shows for a failed core call: the core's `detail` when it sent one, else the fallback or the error's text. */
export function coreErrorText(error: unknown, fallback?: string): string {
	if (error instanceof ApiError && error.body && typeof error.body === 'object') {
		const detail = detailText((error.body as Record<string, unknown>).detail);
		if (detail) return detail;
	}
	if (fallback !== undefined) return fallback;
	return error instanceof Error ? error.message : String(error);
}
