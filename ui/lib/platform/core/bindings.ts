import type { InputDevice } from './records/configuration';

export type BindingDevice = InputDevice;

export interface Binding {
	device: BindingDevice | string;
	keys?: { name: string }[];
	mouse_button?: string | null;
	joystick?: { guid?: string; name?: string; button?: string | number } | null;
}

/** The display text of a binding: its parts joined by "+". */
export function bindingText(binding: Binding | null | undefined): string {
	if (!binding) return '';
	const parts = (binding.keys ?? []).map((key) => key.name);
	if (binding.device === 'mouse' && binding.mouse_button) parts.push(binding.mouse_button);
	if (binding.device === 'joystick' && binding.joystick?.guid) {
		parts.push(`${binding.joystick.name || 'Joystick'} - ${binding.joystick.button ?? ''}`);
	}
	return parts.join('+');
}

export function findBinding<T extends Binding>(list: readonly T[] | null | undefined, device: string): T | undefined {
	return (list ?? []).find((binding) => binding.device === device);
}

/** At most one binding per device: the device's old one goes, the new one is appended. */
export function replaceBinding<T extends Binding>(
	list: readonly T[] | null | undefined,
	device: string,
	binding: T | null | undefined
): T[] {
	const rest = (list ?? []).filter((b) => b.device !== device);
	return binding ? [...rest, binding] : rest;
}

export function firstBindingText(
	list: readonly Binding[] | null | undefined
): { text: string; device: Binding['device'] } | null {
	const first = list?.[0];
	return first ? { text: bindingText(first), device: first.device } : null;
}
