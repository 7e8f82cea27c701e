import { get, writable } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
	audio,
	condensingCorvanes,
	corvaneSummaries,
	corvaneThinking,
	corvaneTokenUsage,
	currentConfigDir,
	focusedCorvane,
	isProcessingInput,
	terminalMessages,
	unreadCounts
} from '$lib/features/workspace';
import { modalStore } from '$lib/kit/overlays';
import { secrets, uiSignal } from '$lib/features/settings';
import { bindingOwnerLabel, registerAppHandlers, type AppHandlerDeps, type AppTexts } from './appHandlers';
import type { ConfigDir } from '$lib/platform/core/records/configuration';
import { FakeSocket, quietLogger } from '$lib/platform/connection/fakes';
import {
	coreCrashed,
	coreMessage,
	coreProgress,
	coreState,
	hasConnectedOnce
} from '$lib/platform/connection/readiness';
import { WebSocketService } from '$lib/platform/connection/websocket';

const texts: AppTexts = {
	prompt_secret_title: ({ requester }) => `${requester} needs to know a secret`,
	prompt_secret_body: ({ secret }) => `Please enter your '${secret}' secret/API key:`,
	binding_unbound: ({ binding, owner, previous }) => `${binding} now belongs to: ${owner}. Removed from: ${previous}.`,
	settings_global_ptt: () => 'Push-to-Talk for all Corvanes',
	cancel_tts_hotkey: () => 'Shut up Key',
	mute_key: () => 'Mute Key',
	binding_owner_corvane_in_config: ({ corvane, config }) => `${corvane}'s Push-to-Talk in ${config}`,
	binding_owner_corvane: ({ corvane }) => `${corvane}'s Push-to-Talk`,
	star_citizen_folder_warning: ({ path }) => `Star Citizen is not in ${path}. The Log Reader cannot read the game.`,
	star_citizen_folder_warning_action: () => 'Choose folder'
};

const SkillDialog = { name: 'SkillDialog' };

function setup(overrides: Partial<AppHandlerDeps> = {}) {
	const service = new WebSocketService({
		createSocket: (url) => new FakeSocket(url),
		random: () => 0,
		window: new EventTarget(),
		document: new EventTarget(),
		host: writable('127.0.0.1'),
		port: writable(49111),
		coreState: writable('ready'),
		logger: quietLogger
	});
	const toast = { trigger: vi.fn((_t: unknown) => 'toast-1') };
	const core = {
		getConfigDirs: vi.fn(async () => ({ current_config_dir: { name: 'Star Citizen' } as ConfigDir })),
		getScGamelogStatus: vi.fn(async () => ({ running: false, game_path_found: true, game_path: '' }))
	};
	const deps = {
		core,
		texts,
		session: { hasAccountRecord: () => false, accountName: () => 'Ann' },
		skillDialog: SkillDialog,
		skillVerdicts: writable<Record<string, string>>({}),
		navigate: vi.fn(),
		invalidateAll: vi.fn(),
		trackEvent: vi.fn(),
		toast,
		...overrides
	};
	const unregister = registerAppHandlers(service, deps);
	service.connect();
	const socket = FakeSocket.latest();
	socket.open();
	return { service, socket, deps, toast, core, unregister, send: (message: object) => socket.receive(message) };
}

const log = (fields: Record<string, unknown>) => ({ command: 'log', text: 'hello', log_type: 'info', ...fields });

beforeEach(() => {
	vi.useFakeTimers();
	FakeSocket.all = [];
	terminalMessages.set([]);
	focusedCorvane.set(null);
	unreadCounts.set({});
	corvaneThinking.set(new Set());
	secrets.set({});
	modalStore.clear();
	coreState.set('starting');
	coreMessage.set(null);
	coreProgress.set(null);
	coreCrashed.set(false);
	hasConnectedOnce.set(false);
	isProcessingInput.set(false);
	condensingCorvanes.set(new Set());
	corvaneSummaries.set({});
	corvaneTokenUsage.set({});
	audio.set({ isPlaying: false, isRecording: false, playingCorvane: '', recordingCorvane: '', isMuted: true });
});
afterEach(() => vi.useRealTimers());

describe('"toast" messages', () => {
	it.each([
		['error', "MCP 'notion' failed to connect: timeout", 'terminal'],
		['error', "Skill 'radio' failed to initialize", 'terminal'],
		['warning', "MCP 'notion' failed to connect: timeout", 'toast'],
		['error', "The MCP 'notion' failed to connect", 'toast'],
		['error', 'Disk full', 'toast'],
		['info', 'Saved', 'toast']
	])('%s "%s" goes to the %s', (type, text, where) => {
		const { send, toast } = setup();
		send({ command: 'toast', toast_type: type, text });
		if (where === 'terminal') {
			expect(toast.trigger).not.toHaveBeenCalled();
			expect(get(terminalMessages)).toEqual([
				{ message: text, logType: 'error', source: 'system', additional_data: {} }
			]);
		} else {
			expect(get(terminalMessages)).toEqual([]);
			expect(toast.trigger).toHaveBeenCalledWith({ message: text, type, timeout: 3000, autohide: type !== 'error' });
		}
	});
});

describe('"log" messages', () => {
	it('builds terminal entries, leaving out empty fields and defaulting the source', () => {
		const { send } = setup();
		send(log({ source: '', source_name: '', skill_name: '', corvane_name: '' }));
		send(
			log({
				text: 'Hi there',
				log_type: 'corvane',
				source: 'corvane',
				source_name: 'Ava',
				skill_name: 'radio',
				corvane_name: 'Ava',
				additional_data: { image_url: 'x' },
				benchmark_result: { label: 'Total' },
				token_usage: { input_tokens: 3 }
			})
		);
		expect(get(terminalMessages)).toEqual([
			{ message: 'hello', logType: 'info', source: 'system', additional_data: {} },
			{
				message: 'Hi there',
				logType: 'corvane',
				source: 'corvane',
				sourceName: 'Ava',
				skillName: 'radio',
				corvaneName: 'Ava',
				additional_data: { image_url: 'x' },
				benchmark_result: { label: 'Total' },
				token_usage: { input_tokens: 3 }
			}
		]);
	});

	it.each([
		'recording_started',
		'playback_stopped',
		'config_loaded',
		'secret_saved',
		'unauthorized',
		'not_a_known_tag'
	])('a line tagged %s never reaches the terminal', (tag) => {
		const { send } = setup();
		send(log({ tag, corvane_name: 'Ava' }));
		expect(get(terminalMessages)).toEqual([]);
	});

	it.each([
		['nobody focused', null, 'Bob', 'info', null, {}],
		['a line of another Corvane moves the focus', 'Ava', 'Bob', 'info', 'Bob', {}],
		['a local-model line keeps the focus and counts as unread', 'Ava', 'Bob', 'localmodel', 'Ava', { Bob: 1 }],
		['a line of the focused Corvane', 'Ava', 'Ava', 'localmodel', 'Ava', {}],
		['a system line', 'Ava', undefined, 'info', 'Ava', {}]
	])('focus and unread: %s', (_case, focused, corvane, logType, focusAfter, unread) => {
		const { send } = setup();
		focusedCorvane.set(focused);
		send(log({ corvane_name: corvane, log_type: logType }));
		expect(get(focusedCorvane)).toBe(focusAfter);
		expect(get(unreadCounts)).toEqual(unread);
		expect(get(terminalMessages)).toHaveLength(1);
	});

	it('counts unread lines up from 0', () => {
		const { send } = setup();
		focusedCorvane.set('Ava');
		send(log({ corvane_name: 'Bob', log_type: 'localmodel' }));
		send(log({ corvane_name: 'Bob', log_type: 'localmodel' }));
		expect(get(unreadCounts)).toEqual({ Bob: 2 });
	});

	it('keeps the newest 500 lines', () => {
		const { send } = setup();
		for (let i = 1; i <= 501; i++) send(log({ text: `line ${i}` }));
		const lines = get(terminalMessages);
		expect(lines).toHaveLength(500);
		expect([lines[0].message, lines[499].message]).toEqual(['line 2', 'line 501']);
	});

	it('ends the thinking state on a Corvane answer but not on a filler', () => {
		const { send } = setup();
		corvaneThinking.set(new Set(['Ava', 'Bob']));
		send(log({ source: 'corvane', corvane_name: 'Ava', log_type: 'filler' }));
		send(log({ source: 'corvane', corvane_name: 'Bob', log_type: 'corvane' }));
		expect([...get(corvaneThinking)]).toEqual(['Ava']);
	});

	it('follows recording and playback in the audio state', () => {
		const { send } = setup();
		corvaneThinking.set(new Set(['Ava']));
		send(log({ tag: 'recording_started', source_name: 'Ava' }));
		expect(get(audio)).toMatchObject({ isRecording: true, recordingCorvane: 'Ava' });
		send(log({ tag: 'recording_stopped', source_name: 'system' }));
		expect(get(audio)).toMatchObject({ isRecording: false, recordingCorvane: '' });
		send(log({ tag: 'playback_started', source_name: 'Ava' }));
		expect(get(audio)).toMatchObject({ isPlaying: true, playingCorvane: 'Ava' });
		expect([get(isProcessingInput), get(corvaneThinking).size]).toEqual([true, 0]);
		send(log({ tag: 'playback_stopped', source_name: '' }));
		expect(get(audio)).toMatchObject({ isPlaying: false, playingCorvane: '' });
		expect(get(isProcessingInput)).toBe(false);
	});

	it('on "config_loaded" reads the current configuration and clears focus and terminal; a failed read changes nothing', async () => {
		const { send, core } = setup();
		send(log({ text: 'old' }));
		focusedCorvane.set('Ava');
		core.getConfigDirs.mockRejectedValueOnce(new Error('down'));
		vi.spyOn(console, 'error').mockImplementation(() => {});
		send(log({ tag: 'config_loaded' }));
		await vi.advanceTimersByTimeAsync(0);
		expect([get(focusedCorvane), get(terminalMessages).length]).toEqual(['Ava', 1]);

		send(log({ tag: 'config_loaded' }));
		await vi.advanceTimersByTimeAsync(0);
		expect(get(currentConfigDir)).toEqual({ name: 'Star Citizen' });
		expect([get(focusedCorvane), get(terminalMessages)]).toEqual([null, []]);
	});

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
		expect(socket.sent).toEqual([JSON.stringify({ command: 'client_ready' })]);
		prompts[1].response!('key-2');
		expect(JSON.parse(socket.sent[1])).toEqual({
			command: 'save_secret',
			secret_name: '<img src=x>',
			secret_value: 'key-2'
		});
		expect(get(secrets)).toEqual({ openai: 'sk-1', '<img src=x>': 'key-2' });
	});
});

describe('state messages', () => {
	it('sets the core state stores; "ready" marks the first connection and closes the connection-lost dialog', () => {
		const { send } = setup();
		modalStore.trigger({ type: 'component', component: 'modalConnectionLost' });
		modalStore.trigger({ type: 'alert', title: 'other' });
		send({ command: 'core_state_changed', state: 'loading_config', message: 'Loading', progress: 0.4 });
		expect([get(coreState), get(coreMessage), get(coreProgress), get(hasConnectedOnce)]).toEqual([
			'loading_config',
			'Loading',
			0.4,
			false
		]);
		send({ command: 'core_state_changed', state: 'teleporting' });
		expect([get(coreState), get(coreMessage), get(coreProgress)]).toEqual(['starting', null, null]);
		send({ command: 'core_state_changed', state: 'ready' });
		expect(get(hasConnectedOnce)).toBe(true);
		expect(get(modalStore)).toEqual([{ type: 'alert', title: 'other' }]);
	});

	it('follows mute, condensation and token usage', () => {
		const { send } = setup();
		send({ command: 'voice_activation_muted', muted: false });
		send({ command: 'conversation_condensation', status: 'started', corvane_name: 'Ava' });
		expect([get(audio).isMuted, [...get(condensingCorvanes)]]).toEqual([false, ['Ava']]);
		send({ command: 'conversation_condensation', status: 'done', corvane_name: 'Ava', summary_text: 'We talked.' });
		expect([[...get(condensingCorvanes)], get(corvaneSummaries)]).toEqual([[], { Ava: 'We talked.' }]);
		send({ command: 'conversation_token_usage', corvane_name: 'Ava', prompt_tokens: 10, completion_tokens: 5 });
		expect(get(corvaneTokenUsage)).toEqual({ Ava: { prompt: 10, completion: 5, history: 0, summary: 0 } });
	});

	it('remembers a registered skill and records the usage event', () => {
		const { send, deps } = setup();
		send({ command: 'skill_registered', skill: 'radio', origin: 'custom', outcome: 'verified', id_hash: 'h1' });
		expect(get(deps.skillVerdicts)).toEqual({ radio: 'verified' });
		expect(deps.trackEvent).toHaveBeenCalledWith('Skill Registered', {
			skill: 'radio',
			version: '',
			origin: 'custom',
			outcome: 'verified',
			api_version: '',
			id_hash: 'h1'
		});
	});

	it('warns once per missing game path, also for the state read at mount, and the action opens the settings', async () => {
		const missing = (game_path: string) => ({ running: true, game_path_found: false, game_path });
		const core = {
			getConfigDirs: vi.fn(async () => ({ current_config_dir: null })),
			getScGamelogStatus: vi.fn(async () => missing(''))
		};
		const { send, toast, deps } = setup({ core });
		await vi.advanceTimersByTimeAsync(0);
		send({ command: 'sc_gamelog_state_changed', status: missing('') });
		send({ command: 'sc_gamelog_state_changed', status: missing('C:\\Games\\SC') });
		send({ command: 'sc_gamelog_state_changed', status: missing('C:\\Games\\SC') });
		send({ command: 'sc_gamelog_state_changed', status: { running: false, game_path_found: false, game_path: 'D:' } });
		const messages = toast.trigger.mock.calls.map(([t]) => (t as { message: string }).message);
		expect(messages).toEqual([
			'Star Citizen is not in "". The Log Reader cannot read the game.',
			'Star Citizen is not in C:\\Games\\SC. The Log Reader cannot read the game.'
		]);
		const first = toast.trigger.mock.calls[0][0] as {
			type: string;
			autohide: boolean;
			action: { label: string; response(): void };
		};
		expect([first.type, first.autohide, first.action.label]).toEqual(['warning', false, 'Choose folder']);
		first.action.response();
		expect(deps.navigate).toHaveBeenCalledWith('/settings?tab=starcitizen');
	});
});

describe('connection status', () => {
	it('announces the client on every open, clears the crash flag, and shows the lost dialog after 1200 ms', () => {
		const { socket, service } = setup({ session: { hasAccountRecord: () => true, accountName: () => 'Ann' } });
		expect(socket.commands()).toEqual(['client_ready', 'client_logged_in']);
		coreCrashed.set(true);
		socket.closed();
		vi.advanceTimersByTime(500);
		FakeSocket.latest().open();
		expect(FakeSocket.latest().commands()).toEqual(['client_ready', 'client_logged_in']);
		expect(get(coreCrashed)).toBe(false);
		expect(get(modalStore)).toEqual([]);

		FakeSocket.latest().closed();
		vi.advanceTimersByTime(1200);
		const [entry] = get(modalStore);
		expect(entry).toMatchObject({ type: 'component', component: 'modalConnectionLost' });
		expect(service.reconnectAttempt).toBe(1);

		// Closing the dialog without "true" brings it back; "true" lets it go.
		modalStore.close();
		entry.response!(false);
		expect(get(modalStore)).toHaveLength(1);
		modalStore.close();
		entry.response!(true);
		expect(get(modalStore)).toEqual([]);
	});

	it('after unregistering handles nothing and opens no dialog', () => {
		const { send, socket, unregister, service } = setup();
		unregister();
		expect(service.commandHandlers.size).toBe(0);
		send(log({}));
		socket.closed();
		vi.advanceTimersByTime(5000);
		expect([get(terminalMessages), get(modalStore)]).toEqual([[], []]);
	});
});
