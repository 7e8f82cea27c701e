// The action editor's rules: which row an action gets, what a recording adds, and the skill functions on offer.
import type { AvailableSkillAction, CommandAction } from '$lib/platform/core/records/configuration';

export type RowKind = 'keyboard' | 'mouse' | 'wait' | 'write' | 'audio' | 'skill_action';

/** The row of an action: the first kind it carries; joystick and unknown actions have none but stay in the list. */
export function rowKind(action: CommandAction): RowKind | null {
	if (action.keyboard) return 'keyboard';
	if (action.mouse) return 'mouse';
	for (const kind of ['wait', 'write', 'audio', 'skill_action'] as const)
		if (action[kind] !== undefined && action[kind] !== null) return kind;
	return null;
}

/** Whether a row edits a hold: plain key taps and mouse buttons only. */
export function hasHold(action: CommandAction): boolean {
	if (action.keyboard) return !action.keyboard.press && !action.keyboard.release;
	return Boolean(action.mouse?.button);
}

/** Recorded actions as stored: a keyboard hold of nothing or 0 is a tap and is left out. */
export function recordedActions(actions: CommandAction[] | undefined): CommandAction[] {
	return (actions ?? []).map((action) => {
		if (!action.keyboard || action.keyboard.hold) return action;
		const { hold: _hold, ...keyboard } = action.keyboard;
		return { ...action, keyboard };
	});
}

/** A number field's value as stored: an emptied field is 0. */
export const fieldNumber = (value: unknown) => {
	const n = typeof value === 'number' ? value : Number.parseFloat(String(value ?? ''));
	return Number.isFinite(n) ? n : 0;
};

/** "70%" for 0.7, padded to three characters before the sign. */
export const volumeText = (volume: number | undefined) => `${String(Math.round((volume ?? 1) * 100)).padStart(3)}%`;

/** The skills that offer functions, in first-seen order. */
export const skillNames = (available: AvailableSkillAction[]) => [...new Set(available.map((a) => a.skill_name))];

export const functionsOf = (available: AvailableSkillAction[], skill: string) =>
	available.filter((a) => a.skill_name === skill);

export type FieldKind = 'enum' | 'boolean' | 'number' | 'text';

export function fieldKind(property: { type?: string; enum?: unknown[] }): FieldKind {
	if (property.enum) return 'enum';
	if (property.type === 'boolean') return 'boolean';
	if (property.type === 'integer' || property.type === 'number') return 'number';
	return 'text';
}

/** What each add button appends at once; recordings and dialogs answer later. */
export const NEW_ACTIONS = {
	write: (): CommandAction => ({ write: '' }),
	wait: (): CommandAction => ({ wait: 0 }),
	skill: (): CommandAction => ({ skill_action: { skill_name: '', function_name: '', parameters: {} } })
};
