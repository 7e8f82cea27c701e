import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeSocket, fakeConnection } from '$lib/platform/connection/fakes';
import type { ConfigDir } from '$lib/platform/core/records/configuration';
import { register } from './handlers';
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
} from './state';

function setup() {
	const toast = { trigger: vi.fn((_t: unknown) => 'toast-1') };
	const core = { getConfigDirs: vi.fn(async () => ({ current_config_dir: { name: 'Star Citizen' } as ConfigDir })) };
	const { service, open } = fakeConnection();
	register(service, { core, toast });
	const socket = open();
	return { toast, core, send: (message: object) => socket.receive(message) };
}

const log = (fields: Record<string, unknown>) => ({ command: 'log', text: 'hello', log_type: 'info', ...fields });

beforeEach(() => {
	vi.useFakeTimers();
	FakeSocket.all = [];
	terminalMessages.set([]);
	focusedCorvane.set(null);
	unreadCounts.set({});
	corvaneThinking.set(new Set());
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
});

describe('state messages', () => {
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
});
