import { describe, expect, it, vi } from 'vitest';
import type { AccountRecord } from '$lib/platform/webapi';
import { WebApiError } from '$lib/platform/webapi/errors';
import { TermsGate, type TermsDeps } from './gate.svelte';

const record = (version: string) => ({ terms: { current_version: version } }) as unknown as AccountRecord;

/** A fake session that keeps the call order; `versions` are the account records read one after the other. */
function fakeDeps(over: Partial<TermsDeps> = {}, versions: (string | null)[] = ['v1']) {
	const calls: string[] = [];
	const reads = [...versions];
	const deps: TermsDeps = {
		refreshMe: vi.fn(async () => {
			calls.push('refreshMe');
			const version = reads.length > 1 ? reads.shift()! : reads[0];
			return version === null ? null : record(version);
		}),
		acceptTerms: vi.fn(async (version: string) => void calls.push(`accept ${version}`)),
		setErrorReportingEnabled: vi.fn(async (on: boolean) => void calls.push(`reports ${on}`)),
		clearLegalDocumentCache: vi.fn(() => void calls.push('clear cache')),
		markAccepted: vi.fn(() => void calls.push('accepted')),
		finish: vi.fn((answer: boolean) => void calls.push(`finish ${answer}`)),
		errorToast: vi.fn((text: string) => void calls.push(`error: ${text}`)),
		warningToast: vi.fn((text: string) => void calls.push(`warning: ${text}`)),
		texts: { saveFailed: (e) => `save failed (${e})`, notSignedIn: () => 'Not signed in', changed: () => 'changed' },
		...over
	};
	return { deps, calls };
}

async function opened(deps: TermsDeps) {
	const gate = new TermsGate(deps);
	await gate.load();
	return gate;
}

describe('the terms gate', () => {
	it.each([
		['no account record', { refreshMe: async () => null }, 'save failed (Not signed in)'],
		['a failing read', { refreshMe: async () => Promise.reject(new Error('offline')) }, 'save failed (offline)']
	])('with %s knows no version, says why and accepts nothing', async (_, over, toast) => {
		const { deps, calls } = fakeDeps(over);
		const gate = await opened(deps);
		expect(gate.version).toBeNull();
		gate.accepted = true;
		gate.consent = true;
		await gate.proceed();
		await gate.allowReports();
		expect(calls).toEqual([`error: ${toast}`]);
	});

	it('accepts in order: terms, then the consent, then the gate opens and the dialog answers true', async () => {
		const { deps, calls } = fakeDeps();
		const gate = await opened(deps);
		gate.accepted = true;
		gate.setConsent(true);
		await gate.proceed();
		expect(calls).toEqual(['refreshMe', 'accept v1', 'reports true', 'accepted', 'finish true']);
		expect(gate.saving).toBe(false);
	});

	it('asks once more without the consent; "Continue without" accepts with reports off', async () => {
		const { deps, calls } = fakeDeps();
		const gate = await opened(deps);
		gate.accepted = true;
		await gate.proceed();
		expect(gate.asking).toBe(true);
		expect(calls).toEqual(['refreshMe']);
		await gate.skipReports();
		expect(calls.slice(1)).toEqual(['accept v1', 'reports false', 'accepted', 'finish true']);
	});

	it('leaves the question when the consent is ticked in the card; "Allow" ticks it and accepts', async () => {
		const { deps, calls } = fakeDeps();
		const gate = await opened(deps);
		gate.accepted = true;
		await gate.proceed();
		gate.setConsent(true);
		expect(gate.asking).toBe(false);
		gate.setConsent(false);
		await gate.proceed();
		await gate.allowReports();
		expect(gate.consent).toBe(true);
		expect(calls.slice(1)).toEqual(['accept v1', 'reports true', 'accepted', 'finish true']);
	});

	it('a failing consent does not undo the acceptance', async () => {
		const { deps, calls } = fakeDeps({ setErrorReportingEnabled: () => Promise.reject(new Error('core away')) });
		const gate = await opened(deps);
		gate.accepted = true;
		await gate.allowReports();
		expect(calls.slice(1)).toEqual(['accept v1', 'error: save failed (core away)', 'accepted', 'finish true']);
	});

	it('terms changed meanwhile (400): cache cleared, box unticked, new version read, warning; then accepted', async () => {
		let first = true;
		const { deps, calls } = fakeDeps(
			{
				acceptTerms: vi.fn(async (version: string) => {
					calls.push(`accept ${version}`);
					if (first) {
						first = false;
						throw new WebApiError(400, 'terms_outdated', 'old terms');
					}
				})
			},
			['v1', 'v2']
		);
		const gate = await opened(deps);
		gate.accepted = true;
		await gate.proceed();
		await gate.skipReports();
		expect(calls).toEqual(['refreshMe', 'accept v1', 'clear cache', 'refreshMe', 'warning: changed']);
		expect([gate.version, gate.accepted, gate.asking, gate.saving]).toEqual(['v2', false, false, false]);
		gate.accepted = true;
		gate.setConsent(true);
		await gate.proceed();
		expect(calls.slice(5)).toEqual(['accept v2', 'reports true', 'accepted', 'finish true']);
	});

	it('any other failure is an error toast and keeps the dialog', async () => {
		const { deps, calls } = fakeDeps({
			acceptTerms: () => Promise.reject(new WebApiError(500, 'server', 'server down'))
		});
		const gate = await opened(deps);
		gate.accepted = true;
		await gate.allowReports();
		expect(calls.slice(1)).toEqual(['error: save failed (server down)']);
		expect([gate.accepted, gate.saving]).toEqual([true, false]);
	});

	it('closing answers false', async () => {
		const { deps, calls } = fakeDeps();
		(await opened(deps)).close();
		expect(calls).toEqual(['refreshMe', 'finish false']);
	});
});
