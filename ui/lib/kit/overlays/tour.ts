import { writable } from 'svelte/store';

export interface TourStep {
	id: string;
	ref?: HTMLElement | null;
	title?: string;
	message?: string;
	position?: number;
	possibleAction?: boolean;
}

export interface TourState {
	isActive: boolean;
	currentItem: TourStep | null;
	items: TourStep[];
}

export const tourStore = writable<TourState>({ isActive: false, currentItem: null, items: [] });

const rank = (step: TourStep) => step.position ?? Number.POSITIVE_INFINITY;

export function registerTourStep(step: TourStep): void {
	tourStore.update((state) => {
		const at = state.items.findIndex((s) => s.id === step.id);
		if (at >= 0) {
			const items = state.items.slice();
			items[at] = step;
			return { ...state, items };
		}
		// Array sort is stable, so steps of equal position keep their order of registration.
		const items = [...state.items, step].sort((a, b) => rank(a) - rank(b));
		return { ...state, items };
	});
}

export function removeTourStep(step: TourStep): void {
	tourStore.update((state) => ({ ...state, items: state.items.filter((s) => s.id !== step.id) }));
}

function move(state: TourState, by: 1 | -1): TourState {
	const { items, currentItem } = state;
	if (items.length === 0) return state;
	const at = currentItem ? items.findIndex((s) => s.id === currentItem.id) : -1;
	if (at < 0) return { ...state, currentItem: items[0] };
	const next = Math.min(Math.max(at + by, 0), items.length - 1);
	return { ...state, currentItem: items[next] };
}

export function nextTourStep(): void {
	tourStore.update((state) => move(state, 1));
}

export function previousTourStep(): void {
	tourStore.update((state) => move(state, -1));
}

export function startTour(): void {
	tourStore.update((state) => ({ ...state, isActive: true, currentItem: null }));
	nextTourStep();
}

export function stopTour(): void {
	tourStore.update((state) => ({ ...state, isActive: false }));
}
