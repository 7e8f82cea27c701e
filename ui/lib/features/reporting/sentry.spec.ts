import { describe, expect, it } from 'vitest';
import { getDefaultIntegrations } from '@sentry/svelte';
import { sentryOptions, type Integration } from './sentry';

describe('the crash-report SDK options', () => {
	const seen: Record<string, boolean>[] = [];
	const options = sentryOptions(
		{
			dsn: 'http://k@127.0.0.1:54323/1',
			release: 'corvane-client@3.2.15',
			beforeSend: (report) => (report.message === 'drop' ? null : report),
			beforeBreadcrumb: (crumb) => crumb
		},
		(crumbs) => {
			seen.push(crumbs);
			return { name: 'Breadcrumbs' } as Integration;
		}
	);

	it('are the fixed set: production, no personal data, no traces, network errors ignored', () => {
		expect(options).toMatchObject({
			dsn: 'http://k@127.0.0.1:54323/1',
			release: 'corvane-client@3.2.15',
			environment: 'production',
			dataCollection: { userInfo: false, cookies: false, httpHeaders: false, httpBodies: [], urlQueryParams: false },
			tracesSampleRate: 0,
			ignoreErrors: ['Network Error']
		});
	});

	it('take the default integrations without session tracking and console breadcrumbs', () => {
		const defaults = getDefaultIntegrations({});
		const chosen = (options.integrations as (d: Integration[]) => Integration[])(defaults).map((i) => i.name);
		expect(defaults.map((i) => i.name)).toEqual(expect.arrayContaining(['BrowserSession', 'Console', 'Breadcrumbs']));
		expect(chosen).not.toContain('BrowserSession');
		expect(chosen).not.toContain('Console');
		expect(chosen.filter((name) => name === 'Breadcrumbs')).toHaveLength(1);
		expect(chosen).toEqual(expect.arrayContaining(['GlobalHandlers', 'LinkedErrors', 'Dedupe']));
		expect(seen).toEqual([{ console: false, dom: true, history: true, fetch: true, xhr: true, sentry: true }]);
	});

	it('send every report through the filter', () => {
		const send = options.beforeSend as (event: unknown, hint: unknown) => unknown;
		expect(send({ message: 'drop' }, {})).toBeNull();
		expect(send({ message: 'keep' }, {})).toEqual({ message: 'keep' });
	});
});
