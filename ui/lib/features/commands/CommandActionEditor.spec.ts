import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { modalStore } from '$lib/kit/overlays';
import { FakeSocket, fakeConnection } from '$lib/platform/connection/fakes';
import type { AvailableSkillAction, CommandAction, CommandConfig } from '$lib/platform/core/records/configuration';
import CommandActionEditor from './CommandActionEditor.svelte';
import { reactive } from '$lib/kit/utils/reactive.testing.svelte';

afterEach(() => {
	cleanup();
	modalStore.clear();
});

const SKILLS: AvailableSkillAction[] = [
	{
		skill_name: 'Timer',
		function_name: 'set_timer',
		label: 'Set timer',
		description: 'Starts a timer',
		parameters_schema: {
			properties: { seconds: { type: 'integer' }, unit: { enum: ['s', 'min'] }, loud: { type: 'boolean' } }
		}
	},
	{ skill_name: 'Timer', function_name: 'cancel', description: '', parameters_schema: {} },
	{ skill_name: 'Radio', function_name: 'tune', description: '', parameters_schema: {} }
];

function setup(actions: CommandAction[] | undefined = [], names = { configName: 'General', corvaneName: 'Clippy' }) {
	const { service, open } = fakeConnection();
	const connect = vi.spyOn(service, 'connect');
	const command = reactive({ name: 'Test', description: '', actions } as CommandConfig);
	const save = vi.fn(async () => {});
	const loadSkillActions = vi.fn(async () => SKILLS);
	const view = render(CommandActionEditor, { command, ...names, save, ws: service, loadSkillActions });
	const socket = FakeSocket.latest();
	socket.open();
	void open;
	const recorded = (actions: unknown[]) => socket.receive({ command: 'actions_recorded', actions, binding: null });
	return { command, save, loadSkillActions, view, recorded, connect };
}

const top = () => get(modalStore)[0];

describe('CommandActionEditor', () => {
	it('records with the button type as meta and appends only the recording it asked for, holds of 0 dropped', async () => {
		const { command, save, recorded, connect } = setup();
		expect(connect).toHaveBeenCalled();
		recorded([{ keyboard: { hotkey: 'x' } }]);
		expect(command.actions).toEqual([]);

		for (const [button, recordingType, title] of [
			['single', 'single', 'Record Hotkey'],
			['macro', 'macro', 'Record Macro'],
			['macro_advanced', 'macro_advanced', 'Record Macro+']
		]) {
			await fireEvent.click(document.querySelector(`[data-add="${button}"]`)!);
			expect(top()).toMatchObject({ component: 'modalKeyRecorder', meta: { title, recordingType } });
			modalStore.clear();
		}
		recorded([{ keyboard: { hotkey: 'ctrl+k', hold: 0 } }, { wait: 0.1 }, { keyboard: { hotkey: 'a', hold: 0.25 } }]);
		recorded([{ keyboard: { hotkey: 'late' } }]);
		expect(command.actions).toEqual([
			{ keyboard: { hotkey: 'ctrl+k' } },
			{ wait: 0.1 },
			{ keyboard: { hotkey: 'a', hold: 0.25 } }
		]);
		expect(save).toHaveBeenCalledTimes(1);
	});

	it('appends the mouse and audio answers and closes their dialogs; an empty answer adds nothing', async () => {
		const { command, save } = setup(undefined);
		await fireEvent.click(document.querySelector('[data-add="mouse"]')!);
		expect(top().component).toBe('modalMouseRecorder');
		top().response!({ action: { mouse: { button: 'left' } } });
		expect(get(modalStore)).toEqual([]);
		await fireEvent.click(document.querySelector('[data-add="audio"]')!);
		expect(top().component).toBe('modalSelectAudioFile');
		top().response!(undefined);
		await fireEvent.click(document.querySelector('[data-add="audio"]')!);
		top().response!({ action: { audio: { files: [{ name: 'alarm.wav', path: 'alerts' }], volume: 1 } } });
		await fireEvent.click(document.querySelector('[data-add="wait"]')!);
		expect(command.actions).toEqual([
			{ mouse: { button: 'left' } },
			{ audio: { files: [{ name: 'alarm.wav', path: 'alerts' }], volume: 1 } },
			{ wait: 0 }
		]);
		expect(save).toHaveBeenCalledTimes(3);
	});

	it('edits holds only of plain keys and buttons, an emptied field storing 0; joysticks keep their place', async () => {
		const { command } = setup([
			{ keyboard: { hotkey: 'a', hold: 0.5 } },
			{ keyboard: { hotkey: 'shift', press: true } },
			{ joystick: { button: '1', guid: 'g', name: 'Stick' } },
			{ mouse: { scroll: 2 } },
			{ mouse: { button: 'right' } }
		]);
		const holds = document.querySelectorAll<HTMLInputElement>('[data-hold-field]');
		expect(holds.length).toBe(2);
		await fireEvent.change(holds[0], { target: { value: '' } });
		await fireEvent.change(holds[1], { target: { value: '0.3' } });
		expect(command.actions[0].keyboard!.hold).toBe(0);
		expect(command.actions[4].mouse!.hold).toBe(0.3);
		expect(document.querySelectorAll('[data-action-row]').length).toBe(4);
		await fireEvent.click(document.querySelectorAll('[data-remove-action]')[1]);
		expect(command.actions.map((a) => Object.keys(a)[0])).toEqual(['keyboard', 'joystick', 'mouse', 'mouse']);
	});

	it('skill selects clear what depends on them and offer fields by type and enum', async () => {
		const { command, loadSkillActions } = setup([
			{ skill_action: { skill_name: '', function_name: '', parameters: {} } }
		]);
		expect(loadSkillActions).toHaveBeenCalledTimes(1);
		await vi.waitFor(() => expect(screen.getByRole('option', { name: 'Radio' })).toBeTruthy());
		const skill = document.querySelector<HTMLSelectElement>('[data-skill-select]')!;
		await fireEvent.change(skill, { target: { value: 'Timer' } });
		const fn = document.querySelector<HTMLSelectElement>('[data-function-select]')!;
		expect([...fn.options].map((o) => o.text)).toEqual(['Select function...', 'Set timer', 'cancel']);
		await fireEvent.change(fn, { target: { value: 'set_timer' } });
		const field = (name: string) =>
			document.querySelector(`[data-parameter="${name}"] input, [data-parameter="${name}"] select`)!;
		expect([field('seconds').getAttribute('type'), field('unit').tagName, field('loud').getAttribute('type')]).toEqual([
			'number',
			'SELECT',
			'checkbox'
		]);
		await fireEvent.change(field('unit'), { target: { value: 'min' } });
		expect(command.actions[0].skill_action).toEqual({
			skill_name: 'Timer',
			function_name: 'set_timer',
			parameters: { unit: 'min' }
		});
		await fireEvent.change(skill, { target: { value: 'Radio' } });
		expect(command.actions[0].skill_action).toEqual({ skill_name: 'Radio', function_name: '', parameters: {} });
	});

	it('asks for skill functions only with both names', () => {
		const { loadSkillActions } = setup([], { configName: 'General', corvaneName: '' });
		expect(loadSkillActions).not.toHaveBeenCalled();
	});
});
