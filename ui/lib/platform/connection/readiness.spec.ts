import { get } from 'svelte/store';
import { describe, expect, it } from 'vitest';
import {
	applyReadiness,
	backendHost,
	coreMessage,
	coreProgress,
	coreState,
	coreStateLabelKey,
	isMasterClient
} from './readiness';

describe('isMasterClient', () => {
	it.each([
		['127.0.0.1', true],
		['localhost', true],
		['127.0.0.2', false],
		['192.168.1.20', false],
		['LOCALHOST', false]
	])('host %s gives %s', (host, master) => {
		backendHost.set(host);
		expect(get(isMasterClient)).toBe(master);
	});
});

describe('applyReadiness', () => {
	it('takes known states, shows unknown ones as "starting" and nulls what is missing', () => {
		applyReadiness({ state: 'initializing_corvanes', message: 'Ava', progress: 0.25 });
		expect([get(coreState), get(coreMessage), get(coreProgress)]).toEqual(['initializing_corvanes', 'Ava', 0.25]);
		applyReadiness({ state: 'warping' });
		expect([get(coreState), get(coreMessage), get(coreProgress)]).toEqual(['starting', null, null]);
	});

	it.each([
		['migrating', 'core_state_migrating'],
		['shutting_down', 'core_state_shutting_down'],
		['ready', 'core_state_starting'],
		['warping', 'core_state_starting']
	])('labels %s with %s', (state, key) => {
		expect(coreStateLabelKey(state)).toBe(key);
	});
});
