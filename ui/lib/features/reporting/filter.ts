import { scrubSecrets, stripUrl } from './scrub';

/** The parts of a crash report the filter reads; the SDK's event has many more, which pass through. */
export interface ReportFrame {
	filename?: string;
	function?: string;
	lineno?: number;
}

export interface CrashReport {
	message?: string;
	exception?: { values?: { type?: string; value?: string; stacktrace?: { frames?: ReportFrame[] } }[] };
	request?: { url?: string; [field: string]: unknown };
	[field: string]: unknown;
}

/** Failed core calls and a core that did not answer are the core's business, not crashes of the UI. */
export const DROPPED_ERROR_TYPES: ReadonlySet<string> = new Set(['ApiError', 'CoreTransportError']);
export const MAX_REPORTS_PER_RUN = 20;
const MESSAGE_KEY_LENGTH = 120;

export interface ReportFilterDeps {
	enabled(): boolean;
	/** The values of `$secrets`. */
	secrets(): Iterable<unknown>;
}

/** What makes two reports the same crash: where it was thrown, or its message with the numbers left out. */
export function reportKey(report: CrashReport): string {
	const caught = report.exception?.values?.at(-1);
	if (caught) {
		const frame = caught.stacktrace?.frames?.at(-1);
		return [caught.type, frame?.filename, frame?.function, frame?.lineno].map(String).join('|');
	}
	return (report.message ?? '').replace(/\d+/g, '#').slice(0, MESSAGE_KEY_LENGTH);
}

/** The check every report passes before it leaves: one per crash and at most 20 a run, scrubbed. */
export function createReportFilter(deps: ReportFilterDeps): <T extends CrashReport>(report: T) => T | null {
	const sent = new Set<string>();
	return (report) => {
		if (!deps.enabled()) return null;
		const type = report.exception?.values?.at(-1)?.type;
		if (type && DROPPED_ERROR_TYPES.has(type)) return null;
		const key = reportKey(report);
		if (sent.has(key) || sent.size >= MAX_REPORTS_PER_RUN) return null;
		sent.add(key);
		const url = report.request?.url;
		const stripped = typeof url === 'string' && url ? { ...report, request: { url: stripUrl(url) } } : report;
		return scrubSecrets(stripped, deps.secrets());
	};
}

/** Breadcrumbs keep addresses without their queries and fragments. */
export function stripBreadcrumbUrls<T extends { data?: Record<string, unknown> }>(breadcrumb: T): T {
	const data = breadcrumb.data;
	if (!data) return breadcrumb;
	for (const field of ['url', 'from', 'to']) {
		if (typeof data[field] === 'string') data[field] = stripUrl(data[field]);
	}
	return breadcrumb;
}
