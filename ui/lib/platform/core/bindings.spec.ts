import { describe, expect, it } from 'vitest';
import { bindingText, firstBindingText, replaceBinding, type Binding } from './bindings';
import type { InputBinding } from './records/configuration';

const keys = (...names: string[]) => names.map((name) => ({ name }));
const keyboard = (...names: string[]): InputBinding => ({ device: 'keyboard', keys: keys(...names) });
const mouse: InputBinding = { device: 'mouse', keys: [{ name: 'ctrl' }], mouse_button: 'x1' };

describe('bindingText', () => {
	it.each<[Binding | null, string]>([
		[null, ''],
		[{ device: 'keyboard', keys: keys('ctrl', 'k') }, 'ctrl+k'],
		[{ device: 'mouse', keys: keys('shift'), mouse_button: 'left' }, 'shift+left'],
		[{ device: 'mouse', keys: [] }, ''],
		[{ device: 'joystick', keys: keys('alt'), joystick: { guid: 'g', name: '', button: 7 } }, 'alt+Joystick - 7'],
		[{ device: 'joystick', keys: [], joystick: { guid: 'g', name: 'HOTAS', button: '3' } }, 'HOTAS - 3'],
		[{ device: 'joystick', keys: [], joystick: { name: 'no guid', button: 1 } }, '']
	])('%o reads %o', (binding, text) => {
		expect(bindingText(binding)).toBe(text);
	});
});

describe('binding lists', () => {
	const kb: Binding = { device: 'keyboard', keys: keys('a') };
	const mouse: Binding = { device: 'mouse', keys: [], mouse_button: 'x1' };

	it('replaces the binding of a device at the end, or removes it', () => {
		const next: Binding = { device: 'keyboard', keys: keys('b') };
		expect(replaceBinding([kb, mouse], 'keyboard', next)).toEqual([mouse, next]);
		expect(replaceBinding([kb, mouse], 'mouse', null)).toEqual([kb]);
		expect(replaceBinding(undefined, 'mouse', mouse)).toEqual([mouse]);
	});

	it('gives the text and device of the first binding, or null', () => {
		expect(firstBindingText([mouse, kb])).toEqual({ text: 'x1', device: 'mouse' });
		expect(firstBindingText([])).toBeNull();
		expect(firstBindingText(undefined)).toBeNull();
	});
});

describe('bindings of the core records', () => {
	it('keeps one binding per device, the new one last', () => {
		const list = [keyboard('a'), mouse, keyboard('stale')];
		expect(replaceBinding(list, 'keyboard', keyboard('ctrl', 'k'))).toEqual([mouse, keyboard('ctrl', 'k')]);
		expect(replaceBinding(list, 'keyboard', null)).toEqual([mouse]);
		expect(replaceBinding([keyboard('a'), mouse], 'mouse', undefined)).toEqual([keyboard('a')]);
	});

	it.each([
		['keys', keyboard('ctrl', 'shift', '1'), 'ctrl+shift+1'],
		['a mouse button after the keys', mouse, 'ctrl+x1'],
		['a mouse binding without a button', { device: 'mouse', keys: [{ name: 'alt' }] }, 'alt'],
		['a joystick', { device: 'joystick', keys: [], joystick: { guid: 'g', name: 'Stick', button: 3 } }, 'Stick - 3'],
		[
			'a joystick without a name',
			{ device: 'joystick', keys: [], joystick: { guid: 'g', name: '', button: '7' } },
			'Joystick - 7'
		],
		['a joystick without a guid', { device: 'joystick', keys: [], joystick: { guid: '', name: 'S', button: 1 } }, ''],
		['no binding', undefined, '']
	])('text of %s', (_label, binding, text) => {
		expect(bindingText(binding as InputBinding | undefined)).toBe(text);
	});
});
