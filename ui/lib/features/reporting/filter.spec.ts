import { describe, expect, it } from 'vitest';
import { createReportFilter, MAX_REPORTS_PER_RUN, reportKey, stripBreadcrumbUrls, type CrashReport } from './filter';

const thrown = (type: string, line = 10, file = 'app.js'): CrashReport => ({
	exception: {
		values: [
			{ type: 'Error', value: 'the cause', stacktrace: { frames: [{ filename: 'x.js', function: 'f', lineno: 1 }] } },
			{
				type,
				value: 'boom',
				stacktrace: { frames: [{ filename: 'y.js' }, { filename: file, function: 'run', lineno: line }] }
			}
		]
	}
});

function filterOf(enabled = true, secrets: string[] = []) {
	const state = { enabled };
	return { state, filter: createReportFilter({ enabled: () => state.enabled, secrets: () => secrets }) };
}

describe('the report filter', () => {
	it.each([
		['reporting switched off', false, thrown('Error'), false],
		['a failed core call', true, thrown('ApiError'), false],
		['a core that did not answer', true, thrown('CoreTransportError'), false],
		['a plain TypeError of the UI', true, thrown('TypeError'), true],
		['a message without exception', true, { message: 'went wrong' }, true]
	])('%s', (_name, enabled, report, passes) => {
		const { filter } = filterOf(enabled);
		expect(filter(report) !== null).toBe(passes);
	});

	it('lets only the caught error decide: an ApiError as a cause does not drop the report', () => {
		const report = thrown('Error');
		report.exception!.values![0].type = 'ApiError';
		expect(filterOf().filter(report)).not.toBeNull();
	});

	it('sends one report per crash: a repeat, or a message differing only in its numbers, is dropped', () => {
		const { filter } = filterOf();
		expect(filter(thrown('Error', 10))).not.toBeNull();
		expect(filter(thrown('Error', 10))).toBeNull();
		expect(filter(thrown('Error', 11))).not.toBeNull();
		expect(filter({ message: 'Timeout after 300 ms on 4' })).not.toBeNull();
		expect(filter({ message: 'Timeout after 5000 ms on 12' })).toBeNull();
	});

	it('drops the 21st distinct report of a run, also while it was switched off for a while', () => {
		const { state, filter } = filterOf();
		state.enabled = false;
		expect(filter({ message: 'while off' })).toBeNull();
		state.enabled = true;
		const passed = Array.from({ length: MAX_REPORTS_PER_RUN + 1 }, (_, i) => filter(thrown('Error', 1, `f${i}.js`)));
		// The report dropped while off took no place.
		expect(passed.map((r) => r !== null)).toEqual([...Array(MAX_REPORTS_PER_RUN).fill(true), false]);
	});

	it('keeps only the address of the request, without query and fragment, and scrubs what leaves', () => {
		const { filter } = filterOf(true, ['sup3rs3cret']);
		const out = filter({
			message: 'failed sup3rs3cret',
			request: { url: 'http://127.0.0.1:5173/settings?tab=secrets#x', headers: { Cookie: 'a=b' } }
		});
		expect(out).toEqual({ message: 'failed [secret]', request: { url: 'http://127.0.0.1:5173/settings' } });
	});
});

describe('reportKey', () => {
	it.each([
		['the last frame of the caught error', thrown('TypeError', 42), 'TypeError|app.js|run|42'],
		['missing parts', { exception: { values: [{ type: 'Error' }] } }, 'Error|undefined|undefined|undefined'],
		['a long message, numbers as #', { message: `${'a'.repeat(118)}123456` }, `${'a'.repeat(118)}#`],
		['no message', {}, '']
	])('%s', (_name, report, key) => {
		expect(reportKey(report as CrashReport)).toBe(key);
	});
});

it('breadcrumbs keep addresses up to their query', () => {
	const crumb = stripBreadcrumbUrls({
		category: 'fetch',
		data: { url: 'http://127.0.0.1:49111/secrets?api_key=x#y', from: '/a?b', to: '/c#d', status_code: 200 }
	});
	expect(crumb.data).toEqual({ url: 'http://127.0.0.1:49111/secrets', from: '/a', to: '/c', status_code: 200 });
});
