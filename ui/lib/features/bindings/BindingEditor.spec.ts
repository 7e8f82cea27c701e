import '$lib/kit/components/testDom';
import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { modalStore } from '$lib/kit/overlays';
import type { InputBinding } from '$lib/platform/core/records/configuration';
import BindingEditor from './BindingEditor.svelte';

const kb = (key: string): InputBinding => ({ device: 'keyboard', keys: [{ name: key }] });
const mouse: InputBinding = { device: 'mouse', keys: [], mouse_button: 'x1' };
const stick: InputBinding = {
	device: 'joystick',
	keys: [{ name: 'shift' }],
	joystick: { guid: 'g', name: '', button: 7 }
};

function setup(bindings: InputBinding[], validate?: (b: InputBinding) => unknown) {
	const onchange = vi.fn();
	const onrejected = vi.fn();
	const events: unknown[] = [];
	const view = render(BindingEditor, { props: { bindings, onchange, onrejected, ...(validate ? { validate } : {}) } });
	view.container.addEventListener('change', (e) => events.push((e as CustomEvent).detail));
	const field = (device: string) => view.container.querySelector(`[data-binding-field="${device}"]`) as HTMLElement;
	/** Clicks the device's badge and answers the recorder it queued. */
	const record = async (device: string, answer: unknown) => {
		await fireEvent.click(field(device).querySelector('button') as HTMLElement);
		const entry = get(modalStore).at(-1)!;
		expect(entry).toMatchObject({
			component: 'modalKeyRecorder',
			meta: { recordingType: 'single', inputType: device }
		});
		entry.response?.(answer);
	};
	return { view, field, record, onchange, onrejected, events };
}

beforeEach(() => modalStore.clear());
afterEach(() => cleanup());

describe('BindingEditor', () => {
	it('shows each device with its text, and unbound devices as "(unbound)"', () => {
		const { field } = setup([stick, kb('ctrl')]);
		expect(['keyboard', 'mouse', 'joystick'].map((d) => field(d).textContent?.replace(/\s+/g, ' ').trim())).toEqual([
			'Keyboard ctrl',
			'Mouse (unbound)',
			'Joystick shift+Joystick - 7'
		]);
	});

	it('a recorded binding replaces its device and moves to the end; change goes out both ways', async () => {
		const { record, onchange, events } = setup([kb('a'), mouse]);
		await record('keyboard', { binding: kb('b'), hotkey: 'b', inputType: 'keyboard' });
		expect(onchange).toHaveBeenCalledWith([mouse, kb('b')]);
		expect(events).toEqual([[mouse, kb('b')]]);
	});

	it('deleting the mouse binding leaves the keyboard one', async () => {
		const { field, onchange } = setup([kb('a'), mouse]);
		await fireEvent.click(field('mouse').querySelectorAll('button')[1]);
		expect(onchange).toHaveBeenCalledWith([kb('a')]);
	});

	it('ignores an answer for another device or without a binding, and hands a refusal to onrejected', async () => {
		const { record, onchange, onrejected } = setup([kb('a')], (b) => (b.keys[0]?.name === 'taken' ? 'in use' : null));
		await record('mouse', { binding: kb('z'), inputType: 'keyboard' });
		await record('mouse', { actions: [] });
		await record('keyboard', { binding: kb('taken') });
		expect(onchange).not.toHaveBeenCalled();
		expect(onrejected).toHaveBeenCalledWith('in use');
	});
});
