import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { modalStore } from '$lib/kit/overlays';
import { FakeSocket, fakeConnection } from '$lib/platform/connection/fakes';
import { register } from './handlers';
import SkillDialog from './SkillDialog.svelte';
import { skillVerdicts } from './state';

function setup() {
	const deps = { trackEvent: vi.fn() };
	const { service, open } = fakeConnection();
	register(service, deps);
	const socket = open();
	return { deps, send: (message: object) => socket.receive(message) };
}

beforeEach(() => {
	vi.useFakeTimers();
	FakeSocket.all = [];
	modalStore.clear();
	skillVerdicts.set({});
});
afterEach(() => vi.useRealTimers());

describe('skill messages', () => {
	it('queues a skill dialog 400 ms after the message', () => {
		const { send } = setup();
		const message = { command: 'skill_dialog', title: 'Hi', text: '**bold**' };
		send(message);
		vi.advanceTimersByTime(399);
		expect(get(modalStore)).toEqual([]);
		vi.advanceTimersByTime(1);
		expect(get(modalStore)).toEqual([
			{ type: 'component', component: { ref: SkillDialog, props: { dialog: message } } }
		]);
	});

	it('remembers a registered skill and records the usage event', () => {
		const { send, deps } = setup();
		send({ command: 'skill_registered', skill: 'radio', origin: 'custom', outcome: 'verified', id_hash: 'h1' });
		send({ command: 'skill_registered', skill: 'clock', origin: 'custom', outcome: 'unverified', id_hash: 'h2' });
		expect(get(skillVerdicts)).toEqual({ radio: 'verified', clock: 'unverified' });
		expect(deps.trackEvent).toHaveBeenNthCalledWith(1, 'Skill Registered', {
			skill: 'radio',
			version: '',
			origin: 'custom',
			outcome: 'verified',
			api_version: '',
			id_hash: 'h1'
		});
	});
});
