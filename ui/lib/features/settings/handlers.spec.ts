import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { modalStore } from '$lib/kit/overlays';
import { FakeSocket, fakeConnection } from '$lib/platform/connection/fakes';
import { bindingOwnerLabel, register, type SettingsTexts } from './handlers';
import { uiSignal } from './signal';
import { secrets } from './state';

const texts: SettingsTexts = {
	prompt_secret_title: ({ requester }) => `${requester} needs to know a secret`,
	prompt_secret_body: ({ secret }) => `Please enter your '${secret}' secret/API key:`,
	binding_unbound: ({ binding, owner, previous }) => `${binding} now belongs to: ${owner}. Removed from: ${previous}.`,
	settings_global_ptt: () => 'Push-to-Talk for all Corvanes',
	cancel_tts_hotkey: () => 'Shut up Key',
	mute_key: () => 'Mute Key',
	binding_owner_corvane_in_config: ({ corvane, config }) => `${corvane}'s Push-to-Talk in ${config}`,
	binding_owner_corvane: ({ corvane }) => `${corvane}'s Push-to-Talk`
};

function setup() {
	const toast = { trigger: vi.fn((_t: unknown) => 'toast-1') };
	const deps = { texts, toast, invalidateAll: vi.fn() };
	const { service, open } = fakeConnection();
	register(service, deps);
	const socket = open();
	return { socket, toast, deps, send: (message: object) => socket.receive(message) };
}

const log = (fields: Record<string, unknown>) => ({ command: 'log', text: 'hello', log_type: 'info', ...fields });

beforeEach(() => {
	vi.useFakeTimers();
	FakeSocket.all = [];
	secrets.set({});
	modalStore.clear();
});
afterEach(() => vi.useRealTimers());

describe('"log" messages', () => {
	it('passes "secret_saved" on as a UI signal', () => {
		const { send } = setup();
		send(log({ tag: 'secret_saved', text: "Secret 'openai' saved" }));
		expect(get(uiSignal)).toMatchObject({ tag: 'secret_saved', data: { text: "Secret 'openai' saved" } });
	});

	it('on "binding_unbound" shows who owns the binding now and reloads the route', () => {
		const { send, toast, deps } = setup();
		send(
			log({
				tag: 'binding_unbound',
				additional_data: {
					binding: 'F5',
					owner: { kind: 'mute' },
					taken_from: { kind: 'corvane', corvane: 'Ava', config: 'General' }
				}
			})
		);
		expect(toast.trigger).toHaveBeenCalledWith({
			message: "F5 now belongs to: Mute Key. Removed from: Ava's Push-to-Talk in General.",
			type: 'info',
			timeout: 8000
		});
		expect(deps.invalidateAll).toHaveBeenCalledTimes(1);
	});

	it.each([
		[{ kind: 'global_ptt' }, 'Push-to-Talk for all Corvanes'],
		[{ kind: 'shut_up' }, 'Shut up Key'],
		[{ kind: 'corvane', corvane: 'Ava' }, "Ava's Push-to-Talk"],
		[undefined, "'s Push-to-Talk"]
	])('owner %j is labelled "%s"', (owner, label) => {
		expect(bindingOwnerLabel(owner, texts)).toBe(label);
	});
});

describe('dialogs answering a core message', () => {
	it('asks for a missing secret after 400 ms with the name escaped, and saves a non-empty answer', () => {
		const { send, socket } = setup();
		secrets.set({ openai: 'sk-1' });
		send({ command: 'prompt_secret', secret_name: 'openai', requester: 'Radio' });
		send({ command: 'prompt_secret', secret_name: '<img src=x>', requester: 'Radio <Skill>' });
		send({ command: 'prompt_secret', secret_name: '<img src=x>', requester: 'Radio <Skill>' });
		vi.advanceTimersByTime(400);
		const prompts = get(modalStore);
		expect(prompts).toHaveLength(2);
		expect(prompts[0]).toMatchObject({
			type: 'prompt',
			title: 'Radio <Skill> needs to know a secret',
			body: "Please enter your '&lt;img src=x&gt;' secret/API key:",
			value: '',
			valueAttr: { type: 'password', required: true }
		});
		prompts[0].response!('');
		expect(socket.sent).toEqual([]);
		prompts[1].response!('key-2');
		expect(JSON.parse(socket.sent[0])).toEqual({
			command: 'save_secret',
			secret_name: '<img src=x>',
			secret_value: 'key-2'
		});
		expect(get(secrets)).toEqual({ openai: 'sk-1', '<img src=x>': 'key-2' });
	});
});

describe('"stt_vocabulary_changed"', () => {
	it('writes the list into the shared settings while no tab shows it, so the next whole save carries it', () => {
		const shared = {
			stt: { vocabulary: ['old'] }
		} as unknown as import('$lib/platform/core/records/settings').Settings;
		const { service, open } = fakeConnection();
		register(service, { texts, invalidateAll: vi.fn(), saver: { current: () => shared } });
		open().receive({ command: 'stt_vocabulary_changed', vocabulary: ['Quantum', 'Crusader'] });
		expect(shared.stt.vocabulary).toEqual(['Quantum', 'Crusader']);
	});
});
