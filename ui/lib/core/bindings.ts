import { bindingText, findBinding, replaceBinding as replaceDeviceBinding } from '../utils/bindings';
import type { InputBinding, InputDevice } from './records';

export { bindingText, findBinding };

/** A list keeps at most one binding per device; the new one goes to the end. */
export function replaceBinding(bindings: readonly InputBinding[], binding: InputBinding): InputBinding[] {
	return replaceDeviceBinding(bindings, binding.device, binding);
}

export function removeBinding(bindings: readonly InputBinding[], device: InputDevice): InputBinding[] {
	return replaceDeviceBinding(bindings, device, null);
}
