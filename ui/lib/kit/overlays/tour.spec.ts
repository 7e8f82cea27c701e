import { get } from 'svelte/store';
import { beforeEach, describe, expect, it } from 'vitest';
import {
	nextTourStep,
	previousTourStep,
	registerTourStep,
	removeTourStep,
	startTour,
	stopTour,
	tourStore
} from './tour';

const state = () => get(tourStore);
const order = () => state().items.map((s) => s.id);
const current = () => state().currentItem?.id ?? null;

beforeEach(() => tourStore.set({ isActive: false, currentItem: null, items: [] }));

describe('tour steps', () => {
	it('sorts by position, missing last, equal positions in registration order', () => {
		registerTourStep({ id: 'none' });
		registerTourStep({ id: 'p20', position: 20 });
		registerTourStep({ id: 'p15', position: 15 });
		registerTourStep({ id: 'p15b', position: 15 });
		expect(order()).toEqual(['p15', 'p15b', 'p20', 'none']);
	});

	it('replaces a step with the same id in place without sorting again', () => {
		registerTourStep({ id: 'a', position: 1 });
		registerTourStep({ id: 'b', position: 2 });
		registerTourStep({ id: 'a', position: 9, title: 'new' });
		expect(order()).toEqual(['a', 'b']);
		expect(state().items[0].title).toBe('new');
	});

	it('walks forward and back and stays at either end', () => {
		['a', 'b', 'c'].forEach((id, i) => registerTourStep({ id, position: i }));
		startTour();
		expect([state().isActive, current()]).toEqual([true, 'a']);
		previousTourStep();
		expect(current()).toBe('a');
		nextTourStep();
		nextTourStep();
		nextTourStep();
		expect(current()).toBe('c');
		previousTourStep();
		expect(current()).toBe('b');
		stopTour();
		expect([state().isActive, current()]).toEqual([false, 'b']);
		startTour();
		expect(current()).toBe('a');
	});

	it('removing the current step keeps it current', () => {
		registerTourStep({ id: 'a', position: 1 });
		startTour();
		removeTourStep({ id: 'a' });
		expect([order(), current()]).toEqual([[], 'a']);
	});
});
