import type { InputBinding, InputDevice } from './records';

/** A list keeps at most one binding per device; the new one goes to the end. */
export function replaceBinding(bindings: readonly InputBinding[], binding: InputBinding): InputBinding[] {
	return [...removeBinding(bindings, binding.device), binding];
}

export function removeBinding(bindings: readonly InputBinding[], device: InputDevice): InputBinding[] {
	return bindings.filter((b) => b.device !== device);
}

export function findBinding(bindings: readonly InputBinding[] | null | undefined, device: InputDevice): InputBinding | undefined {
	return bindings?.find((b) => b.device === device);
}

/** The shown text of a binding: key names, then the mouse or joystick button, joined by "+". */
export function bindingText(binding: InputBinding | null | undefined): string {
	if (!binding) return '';
	const parts = (binding.keys ?? []).map((key) => key.name);
	if (binding.device === 'mouse' && binding.mouse_button) parts.push(binding.mouse_button);
	if (binding.device === 'joystick' && binding.joystick?.guid) {
		parts.push(`${binding.joystick.name || 'Joystick'} - ${binding.joystick.button}`);
	}
	return parts.join('+');
}
