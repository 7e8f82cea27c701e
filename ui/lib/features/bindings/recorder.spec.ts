import '$lib/kit/components/testDom';
import { writable, get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { tick } from 'svelte';
import { modalStore } from '$lib/kit/overlays';
import { FakeSocket, quietLogger } from '$lib/platform/connection/fakes';
import { WebSocketService } from '$lib/platform/connection';
import KeyRecorderModal from './KeyRecorderModal.svelte';
import { mouseAction, recorderAnswer, type KeyRecorderMeta, type MouseForm } from './recorder';

function socket() {
	const ws = new WebSocketService({
		createSocket: (url) => new FakeSocket(url),
		random: () => 0,
		window: new EventTarget(),
		document: new EventTarget(),
		host: writable('127.0.0.1'),
		port: writable(49111),
		coreState: writable('ready'),
		logger: quietLogger
	});
	return ws;
}

const sent = () => FakeSocket.latest().sent.map((text) => JSON.parse(text));

async function open(meta: KeyRecorderMeta) {
	const answers: unknown[] = [];
	modalStore.trigger({ type: 'component', component: 'modalKeyRecorder', meta, response: (a) => answers.push(a) });
	const view = render(KeyRecorderModal, { props: { ws: socket() } });
	FakeSocket.latest().open();
	await tick();
	return { answers, view };
}

const keyboard = {
	actions: [{ keyboard: { hotkey: 'ctrl+k', hotkey_codes: [29, 37] } }],
	binding: { device: 'keyboard', keys: [{ name: 'ctrl' }, { name: 'k' }] }
};

beforeEach(() => {
	FakeSocket.all = [];
	modalStore.clear();
});
afterEach(() => cleanup());

describe('KeyRecorderModal', () => {
	it('starts a keyboard recording, sends a clicked F5 in lower case and stays open until the core answers', async () => {
		const { answers, view } = await open({ title: 'Push-to-talk' });
		expect(sent()).toEqual([{ command: 'record_keyboard_actions', recording_type: 'single' }]);
		const pad = screen.getAllByRole('button').filter((b) => b.closest('[data-key-pad]'));
		expect(pad.map((b) => b.textContent?.trim())).toEqual([
			'Esc',
			...Array.from({ length: 12 }, (_, i) => `F${i + 1}`)
		]);
		expect(screen.queryByText('Stop recording')).toBeNull();
		await fireEvent.click(screen.getByText('F5'));
		expect(sent().at(-1)).toEqual({
			command: 'stop_recording',
			recording_type: 'single',
			recording_device: 'keyboard',
			add_key: 'f5'
		});
		expect(get(modalStore)).toHaveLength(1);

		FakeSocket.latest().receive({ command: 'actions_recorded', ...keyboard });
		expect(answers).toEqual([
			{ hotkey: 'ctrl+k', keycodes: [29, 37], binding: keyboard.binding, inputType: 'keyboard' }
		]);
		expect(get(modalStore)).toHaveLength(0);
		const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
		view.unmount();
		expect(sent()).toHaveLength(2);
		expect(warn).not.toHaveBeenCalled();
	});

	it.each([
		['mouse', 'single', { command: 'record_mouse_actions' }],
		['joystick', 'single', { command: 'record_joystick_actions' }],
		['keyboard', 'macro', { command: 'record_keyboard_actions', recording_type: 'macro' }]
	] as const)(
		'%s %s starts with %j; closed before a result it stops once and warns',
		async (inputType, type, start) => {
			const { view } = await open({ inputType, recordingType: type });
			expect(sent()).toEqual([start]);
			expect(document.querySelector('[data-key-pad]') !== null).toBe(inputType === 'keyboard');
			expect(screen.queryByText('Stop recording') !== null).toBe(type !== 'single');
			const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
			view.unmount();
			expect(sent().slice(1)).toEqual([
				{ command: 'stop_recording', recording_type: type, recording_device: inputType }
			]);
			expect(warn).toHaveBeenCalledWith(
				'Recording was stopped because the modal was closed (without pressing the stop button).'
			);
		}
	);

	it('"Stop recording" ends a macro without add_key; any result closes the recorder', async () => {
		const { answers } = await open({ recordingType: 'macro_advanced' });
		await fireEvent.click(screen.getByText('Stop recording'));
		expect(sent().at(-1)).toEqual({
			command: 'stop_recording',
			recording_type: 'macro_advanced',
			recording_device: 'keyboard'
		});
		FakeSocket.latest().receive({ command: 'actions_recorded', ...keyboard });
		expect(answers).toEqual([{ actions: keyboard.actions }]);
		expect(get(modalStore)).toHaveLength(0);
	});
});

describe('recorderAnswer', () => {
	const binding = { device: 'joystick' };
	it.each([
		['single', keyboard, { hotkey: 'ctrl+k', keycodes: [29, 37], binding: keyboard.binding, inputType: 'keyboard' }],
		[
			'single',
			{ actions: [{ joystick: { button: 7, guid: 'g', name: 'Stick' } }], binding },
			{ joystickButton: 7, joystickGuid: 'g', joystickName: 'Stick', binding, inputType: 'joystick' }
		],
		['single', { actions: [{ mouse: { button: 'x1' } }], binding }, { mouseButton: 'x1', binding, inputType: 'mouse' }],
		['single', { actions: [], binding }, { actions: [] }],
		['single', { binding }, { actions: [] }],
		['macro', keyboard, { actions: keyboard.actions }]
	] as const)('%s %j answers %j', (type, recorded, answer) => {
		expect(recorderAnswer(type, recorded as never)).toEqual(answer);
	});
});

describe('mouseAction', () => {
	const form = (patch: Partial<MouseForm>): MouseForm => ({
		type: 'move',
		button: 'left',
		moveType: 'relative',
		x: null,
		y: null,
		clicks: null,
		...patch
	});
	it.each([
		[{ type: 'button', button: 'middle' }, { mouse: { button: 'middle' } }],
		[{ x: 0, y: 5 }, { mouse: { move: [0, 5] } }],
		[{ x: 0, y: 0 }, null],
		[{ x: 3, y: null }, null],
		[{ x: '', y: 2 }, null],
		[{ moveType: 'absolute', x: 0, y: 0 }, { mouse: { move_to: [0, 0] } }],
		[{ type: 'scroll', clicks: -2 }, { mouse: { scroll: -2 } }],
		[{ type: 'scroll', clicks: 0 }, null],
		[{ type: 'scroll', clicks: null }, null]
	] as const)('%j gives %j', (patch, action) => {
		expect(mouseAction(form(patch as Partial<MouseForm>))).toEqual(action);
	});
});
