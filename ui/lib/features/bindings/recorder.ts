// The UI's end of a recording: the core records the keys, buttons or joystick input and answers with
// "actions_recorded"; these helpers say what to send and what a recorder answers its caller.
import type { ClientMessage, RecordingDevice, RecordingType } from '$lib/platform/connection';
import type { InputBinding } from '$lib/platform/core/records/configuration';

export interface KeyRecorderMeta {
	title?: string;
	recordingType?: RecordingType;
	inputType?: RecordingDevice;
}

export interface RecordedActions {
	actions?: Record<string, unknown>[];
	binding?: Record<string, unknown> | null;
}

export type RecorderAnswer =
	| { hotkey: string; keycodes: number[] | undefined; binding: InputBinding; inputType: 'keyboard' }
	| {
			joystickButton: string | number;
			joystickGuid: string;
			joystickName: string;
			binding: InputBinding;
			inputType: 'joystick';
	  }
	| { mouseButton: string; binding: InputBinding; inputType: 'mouse' }
	| { actions: Record<string, unknown>[] };

/** The keys that can't be pressed while the recorder has the focus, offered as buttons instead. */
export const PAD_KEYS = ['esc', 'f1', 'f2', 'f3', 'f4', 'f5', 'f6', 'f7', 'f8', 'f9', 'f10', 'f11', 'f12'] as const;

export function startMessage(device: RecordingDevice, recordingType: RecordingType): ClientMessage {
	if (device === 'mouse') return { command: 'record_mouse_actions' };
	if (device === 'joystick') return { command: 'record_joystick_actions' };
	return { command: 'record_keyboard_actions', recording_type: recordingType };
}

export function stopMessage(recordingType: RecordingType, device: RecordingDevice, addKey?: string): ClientMessage {
	return {
		command: 'stop_recording',
		recording_type: recordingType,
		recording_device: device,
		...(addKey ? { add_key: addKey } : {})
	};
}

type Action = Record<string, Record<string, unknown> | undefined>;

/** A single recording answers its first action in the form of its kind; anything else answers the actions. */
export function recorderAnswer(recordingType: RecordingType, recorded: RecordedActions): RecorderAnswer {
	const actions = recorded.actions ?? [];
	const binding = (recorded.binding ?? undefined) as InputBinding;
	const first = actions[0] as Action | undefined;
	if (recordingType === 'single' && first) {
		if (first.keyboard) {
			const { hotkey, hotkey_codes } = first.keyboard as { hotkey: string; hotkey_codes?: number[] };
			return { hotkey, keycodes: hotkey_codes, binding, inputType: 'keyboard' };
		}
		if (first.joystick) {
			const { button, guid, name } = first.joystick as { button: string | number; guid: string; name: string };
			return { joystickButton: button, joystickGuid: guid, joystickName: name, binding, inputType: 'joystick' };
		}
		if (first.mouse) return { mouseButton: (first.mouse as { button: string }).button, binding, inputType: 'mouse' };
	}
	return { actions };
}

export type MouseActionType = 'button' | 'move' | 'scroll';
export type MouseAction =
	| { mouse: { button: string } }
	| { mouse: { move: [number, number] } }
	| { mouse: { move_to: [number, number] } }
	| { mouse: { scroll: number } };

export interface MouseForm {
	type: MouseActionType;
	button: string;
	moveType: 'relative' | 'absolute';
	/** As the number fields hold them: a number, or nothing (null, undefined, '') while empty. */
	x: FieldValue;
	y: FieldValue;
	clicks: FieldValue;
}

type FieldValue = number | string | null | undefined;

const numberOf = (field: FieldValue): number | null => {
	if (field === null || field === undefined || (typeof field === 'string' && field.trim() === '')) return null;
	const value = Number(field);
	return Number.isFinite(value) ? value : null;
};

/**
 * The action the mouse form describes, or null while it is incomplete. Zero is a value: only an empty field, a
 * relative move by (0, 0) and a scroll of 0 clicks are no action.
 */
export function mouseAction(form: MouseForm): MouseAction | null {
	if (form.type === 'button') return { mouse: { button: form.button } };
	if (form.type === 'scroll') {
		const clicks = numberOf(form.clicks);
		return clicks === null || clicks === 0 ? null : { mouse: { scroll: clicks } };
	}
	const x = numberOf(form.x);
	const y = numberOf(form.y);
	if (x === null || y === null) return null;
	if (form.moveType === 'absolute') return { mouse: { move_to: [x, y] } };
	return x === 0 && y === 0 ? null : { mouse: { move: [x, y] } };
}
