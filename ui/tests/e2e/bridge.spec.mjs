import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { baseUrl, useBrowser } from './harness.mjs';

const newPage = useBrowser();

describe('fake native bridge', () => {
	it('answers canned commands, refuses unknown ones and delivers events', async () => {
		const { page, close } = await newPage({ bridge: true });
		await page.goto(baseUrl() + '/');
		const result = await page.evaluate(async () => {
			const fake = window.__FAKE_BRIDGE__;
			const bridge = window.__CORVANE_BRIDGE__;
			fake.answer('core_exit_status', null);
			fake.answer('spawn_core', { error: 'no sidecar' });
			const events = [];
			const unlisten = await bridge.listen('update-channel', (e) => events.push(e.payload));
			fake.emit('update-channel', 'unstable');
			unlisten();
			fake.emit('update-channel', 'production');
			return {
				status: await bridge.invoke('core_exit_status'),
				spawn: await bridge.invoke('spawn_core', { port: 1 }).catch((e) => e),
				unknown: await bridge.invoke('nope').catch((e) => e),
				events,
				calls: fake.calls.map((c) => c.cmd)
			};
		});
		assert.deepEqual(result, {
			status: null,
			spawn: 'no sidecar',
			unknown: 'Command nope not found',
			events: ['unstable'],
			calls: ['core_exit_status', 'spawn_core', 'nope']
		});
		await close();
	});
});
