import { describe, expect, it } from 'vitest';
import { bindingText, firstBindingText, replaceBinding, type Binding } from './bindings';

const keys = (...names: string[]) => names.map((name) => ({ name }));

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
