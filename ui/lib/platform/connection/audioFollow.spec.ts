import { writable } from 'svelte/store';
import { describe, expect, it } from 'vitest';
import { followMainConnection } from './audioFollow';

type Step = { master?: boolean; host?: string; port?: number; connected?: boolean };

describe('followMainConnection', () => {
	it.each<[string, Step[], string[]]>([
		['mount as another client', [{ master: false }], ['connect']],
		['mount as master', [{ master: true }], []],
		[
			'master turned into another client by the host form',
			[{ master: true }, { master: false, host: '10.0.0.5' }],
			['connect']
		],
		['another client turned master', [{ master: false }, { master: true }], ['connect', 'disconnect']],
		['host changed', [{ master: false }, { master: false, host: '10.0.0.6' }], ['connect', 'disconnect', 'connect']],
		['port changed', [{ master: false }, { master: false, port: 9000 }], ['connect', 'disconnect', 'connect']],
		['same host reconnects', [{ master: false }, { master: false }], ['connect', 'connect']],
		[
			'a lost main socket leaves the stream alone',
			[{ master: false }, { master: false, connected: false }],
			['connect']
		]
	])('%s', (_name, steps, expected) => {
		const calls: string[] = [];
		const isMaster = writable(true);
		const host = writable('127.0.0.1');
		const port = writable(8000);
		const follow = followMainConnection({
			stream: { connect: () => calls.push('connect'), disconnect: () => calls.push('disconnect') },
			isMaster,
			host,
			port
		});
		for (const step of steps) {
			isMaster.set(step.master ?? true);
			if (step.host) host.set(step.host);
			if (step.port) port.set(step.port);
			follow.onStatus(step.connected ?? true);
		}
		expect(calls).toEqual(expected);
	});
});
