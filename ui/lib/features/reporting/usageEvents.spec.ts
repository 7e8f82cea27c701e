// @vitest-environment node
// The real SDK against the local usage-event sink, on a free loopback port.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { startReportsFake } from '../../../../fakes/reports.mjs';
import { sendUsageEvent, startUsageEvents } from './usageEvents';

let sink: Awaited<ReturnType<typeof startReportsFake>>;
beforeAll(async () => {
	sink = await startReportsFake({ port: 0 });
});
afterAll(() => sink.close());

const arrived = async (count: number) => {
	await vi.waitFor(() => expect(sink.usageEvents.length).toBe(count), { timeout: 5000 });
	return sink.usageEvents;
};

describe('usage events', () => {
	it('send nothing before a start, nor after a start with a key the service cannot have issued', async () => {
		const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
		sendUsageEvent('Before start', {});
		startUsageEvents({ appVersion: '1', isDebug: false, host: sink.url }, 'not-a-key');
		sendUsageEvent('After a wrong key', {});
		startUsageEvents({ appVersion: '1', isDebug: false }, 'A-SH-1');
		sendUsageEvent('Self-hosted without host', {});
		await new Promise((r) => setTimeout(r, 100));
		expect(sink.usageEvents).toEqual([]);
		expect(warn.mock.calls.map((c) => String(c[0]))).toEqual([
			expect.stringContaining('"not-a-key" is invalid'),
			expect.stringContaining('Host parameter must be defined')
		]);
	});

	it('go to the host with the app key, the version and flat properties only', async () => {
		startUsageEvents({ appVersion: '3.2.15', isDebug: false, host: sink.url }, 'A-SH-0000000001');
		sendUsageEvent('App load', { voiceActivation: true, count: 2, nested: { no: 1 }, missing: undefined });
		const [event] = await arrived(1);
		expect(event.appKey).toBe('A-SH-0000000001');
		expect(event.body).toMatchObject({
			eventName: 'App load',
			props: { voiceActivation: true, count: 2 },
			systemProps: { appVersion: '3.2.15', isDebug: false }
		});
		expect(Object.keys(event.body.props)).toEqual(['voiceActivation', 'count']);
	});
});
