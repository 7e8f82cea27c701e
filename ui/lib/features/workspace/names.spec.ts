import { get, writable } from 'svelte/store';
import { describe, expect, it } from 'vitest';
import { checkName, editorPath, initials } from './names';
import { SIDEBAR, createSidebarGeometry, unreadBadge } from './sidebar';

const channels = ['alpha', 'beta', 'General'];
const refusedPattern = { error: 'The name can only contain letters, numbers, spaces and hyphens.' };
const exists = (name: string) => ({ error: `A Channel named '${name}' already exists.` });

describe('checkName', () => {
	it.each([
		['rename', ' Alpha ', 'alpha', { name: 'Alpha' }],
		['rename', 'Beta', 'alpha', exists('Beta')],
		['rename', 'alpha', 'alpha', { cancel: true }],
		['rename', '   ', 'alpha', { cancel: true }],
		['duplicate', 'ALPHA', 'alpha', exists('ALPHA')],
		['duplicate', 'alpha Copy', 'alpha', { name: 'alpha Copy' }],
		['create', '-lead', undefined, refusedPattern],
		['create', 'snake_case', undefined, refusedPattern],
		['create', 'Ship 2-B', undefined, { name: 'Ship 2-B' }],
		['create', 'general', undefined, exists('general')]
	] as const)('%s %j (from %s) gives %j', (rule, text, current, result) => {
		expect(checkName(text, { rule, taken: channels, entity: 'Channel', current })).toEqual(result);
	});
});

describe('names in paths and tiles', () => {
	it.each([
		['Star Citizen', 'SC'],
		['  my-cool_ship ', 'MC'],
		['General', 'GE'],
		['x', 'X']
	])('initials of %j are %s', (name, expected) => {
		expect(initials(name)).toBe(expected);
	});

	it('encodes every segment made from a name', () => {
		expect(editorPath('Star Citizen', 'A/B?#')).toBe('/configs/Star%20Citizen/edit/A%2FB%3F%23');
	});

	it.each([
		[150, true, '99+'],
		[99, true, '99'],
		[3, false, null],
		[0, true, null]
	])('unread %d with a focus %s shows %s', (count, focused, text) => {
		expect(unreadBadge(count, focused)).toBe(text);
	});
});

describe('createSidebarGeometry', () => {
	function setup(width = 200, compact = false) {
		const stores = { width: writable(width), compact: writable(compact) };
		const geometry = createSidebarGeometry(stores);
		const state = () => [get(stores.compact), get(stores.width)];
		const dragBy = (from: number, dx: number) => {
			geometry.startDrag(from);
			geometry.drag(dx);
			geometry.endDrag();
		};
		return { geometry, state, dragBy };
	}

	it('drags: below 120 collapses and remembers, beyond 400 clamps, a compact one expands', () => {
		const { geometry, state, dragBy } = setup(250);
		dragBy(250, 250);
		expect(state()).toEqual([false, 400]);
		dragBy(400, -290);
		expect(state()).toEqual([true, 400]);
		dragBy(SIDEBAR.compactWidth, 124);
		expect(state()).toEqual([false, 200]);
		dragBy(200, -60);
		expect(state()).toEqual([false, 160]);
		expect(geometry.displayedWidth(true, 160)).toBe(76);
	});

	it('the toggle expands to the remembered width, at least 160', () => {
		const { geometry, state } = setup(100);
		geometry.toggle();
		expect(state()).toEqual([true, 100]);
		geometry.toggle();
		expect(state()).toEqual([false, 160]);
	});

	it('follows the narrow query, except once right after a hand-made expansion on a narrow window', () => {
		const { geometry, state } = setup(300);
		geometry.mount(true);
		expect(state()).toEqual([true, 300]);
		geometry.toggle();
		expect(state()).toEqual([false, 300]);
		geometry.queryChanged(true);
		expect(state()).toEqual([false, 300]);
		geometry.queryChanged(true);
		expect(state()).toEqual([true, 300]);
		geometry.queryChanged(false);
		expect(state()).toEqual([false, 300]);
	});
});
