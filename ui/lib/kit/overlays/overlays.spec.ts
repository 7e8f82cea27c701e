import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { drawerStore } from './drawer';
import { modalStore, type ModalEntry } from './modal';
import { toastStore } from './toast';

describe('modalStore', () => {
	beforeEach(() => modalStore.clear());

	const named = (component: string): ModalEntry => ({ type: 'component', component });

	it('shows the queue first in, first out', () => {
		modalStore.trigger({ type: 'confirm', title: 'one' });
		modalStore.trigger({ type: 'alert', title: 'two' });
		expect(get(modalStore)[0].title).toBe('one');
		modalStore.close();
		expect(get(modalStore).map((e) => e.title)).toEqual(['two']);
		modalStore.close();
		modalStore.close();
		expect(get(modalStore)).toEqual([]);
	});

	it('closeComponent removes every entry of that name wherever it stands and leaves inline ones', () => {
		const inline: ModalEntry = { type: 'component', component: { ref: {}, props: {} } };
		modalStore.trigger(named('modalAddConfig'));
		modalStore.trigger(named('modalConnectionLost'));
		modalStore.trigger(inline);
		modalStore.trigger(named('modalConnectionLost'));
		modalStore.closeComponent('modalConnectionLost');
		expect(get(modalStore)).toEqual([named('modalAddConfig'), inline]);
	});
});

describe('drawerStore', () => {
	it('opens with only the given fields and keeps id and meta when closed', () => {
		drawerStore.open({ id: 'edit-command', meta: { command: 'x' } });
		drawerStore.open({ id: 'audio-library' });
		expect(get(drawerStore)).toEqual({ open: true, id: 'audio-library' });
		drawerStore.close();
		expect(get(drawerStore)).toEqual({ open: false, id: 'audio-library' });
	});
});

describe('toastStore', () => {
	beforeEach(() => {
		vi.useFakeTimers();
		toastStore.clear();
	});
	afterEach(() => vi.useRealTimers());

	const ids = () => get(toastStore).map((t) => t.id);

	it('gives ids that never repeat and hides after 5000 ms by default', () => {
		const a = toastStore.trigger({ message: 'a', type: 'info' });
		const b = toastStore.trigger({ message: 'b', type: 'success', timeout: 3000 });
		expect(a).toMatch(/^toast-\d+$/);
		expect(Number(b.slice(6))).toBe(Number(a.slice(6)) + 1);
		vi.advanceTimersByTime(3000);
		expect(ids()).toEqual([a]);
		vi.advanceTimersByTime(1999);
		expect(ids()).toEqual([a]);
		vi.advanceTimersByTime(1);
		expect(ids()).toEqual([]);
	});

	it('keeps a toast with autohide false until it is closed', () => {
		const sticky = toastStore.trigger({ message: 'boom', type: 'error', autohide: false });
		vi.advanceTimersByTime(60_000);
		expect(ids()).toEqual([sticky]);
		toastStore.close(sticky);
		expect(ids()).toEqual([]);
	});

	it('an early close leaves the timer harmless to later toasts', () => {
		const first = toastStore.trigger({ message: 'first' });
		toastStore.close(first);
		const second = toastStore.trigger({ message: 'second', autohide: false });
		vi.advanceTimersByTime(5000);
		expect(ids()).toEqual([second]);
	});
});
