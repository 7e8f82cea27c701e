import { describe, expect, it } from 'vitest';
import type { CommandConfig } from '$lib/platform/core/records/configuration';
import { countHint, groupCommands, moveSelected, nameTaken, randomId } from './groups';

const cmd = (name: string, category_id: string | null = null, extra: Partial<CommandConfig> = {}) =>
	({ name, description: '', actions: [], category_id, ...extra }) as CommandConfig;

const NAV = { id: 'nav', name: 'Navigation' };
const FIGHT = { id: 'fight', name: 'Combat' };

describe('command groups', () => {
	const commands = [cmd('Open Map', 'nav'), cmd('Fire', 'fight'), cmd('Loose'), cmd('Orphan', 'deleted')];
	const view = (groups: ReturnType<typeof groupCommands>) =>
		groups.filter((g) => g.shown).map((g) => [g.key, g.commands.map((c) => c.name), g.expanded, g.header]);

	it.each([
		[
			'categories in order, unknown ids uncategorised last',
			[NAV, FIGHT],
			'',
			{},
			[
				['nav', ['Open Map'], true, true],
				['fight', ['Fire'], true, true],
				['uncategorized', ['Loose', 'Orphan'], true, true]
			]
		],
		[
			'no categories: one group without header',
			[],
			'',
			{},
			[['uncategorized', ['Open Map', 'Fire', 'Loose', 'Orphan'], true, false]]
		],
		[
			'a search expands exactly the matching groups and hides an empty uncategorised one',
			[NAV, FIGHT],
			'MAP',
			{ nav: false, fight: true },
			[
				['nav', ['Open Map'], true, true],
				['fight', [], false, true]
			]
		],
		[
			'a search matching nothing shows the categories collapsed with nothing',
			[NAV, FIGHT],
			'zzz',
			{},
			[
				['nav', [], false, true],
				['fight', [], false, true]
			]
		],
		[
			'without a search the map decides',
			[NAV, FIGHT],
			'',
			{ nav: false, uncategorized: false },
			[
				['nav', ['Open Map'], false, true],
				['fight', ['Fire'], true, true],
				['uncategorized', ['Loose', 'Orphan'], false, true]
			]
		]
	])('%s', (_, categories, search, expansion, expected) => {
		expect(view(groupCommands(commands, categories, search, expansion))).toEqual(expected);
	});

	it('an empty category is shown collapsed', () => {
		const groups = groupCommands([cmd('Loose')], [NAV], '', {});
		expect(groups.map((g) => [g.key, g.shown, g.expanded])).toEqual([
			['nav', true, false],
			['uncategorized', true, true]
		]);
	});

	it.each([
		[23, null],
		[24, 'info'],
		[55, 'info'],
		[56, 'warning']
	])('%i commands: %s', (count, hint) => expect(countHint(count)).toBe(hint));
});

describe('command names', () => {
	it.each([
		['Open Map', 'open map', true],
		['Open Map', '  open   map ', true],
		['Open Map', 'Open, Map!', true],
		['Open-Map', 'openmap', true],
		['Grüße', 'grusse', true],
		['!!!', '???', true],
		['Open Map', 'Open Maps', false]
	])('%j and %j are one name: %s', (existing, typed, taken) => {
		expect(nameTaken(typed, [cmd(existing)])).toBe(taken);
	});
});

describe('moving selected commands', () => {
	const run = (names: string[], categories: (string | null)[], picked: string[], direction: 'up' | 'down') => {
		const list = names.map((name, i) => cmd(name, categories[i]));
		const moved = moveSelected(list, new Set(picked), direction);
		return [moved, list.map((c) => c.name).join('')];
	};

	it.each([
		['the first two up: nothing moves', 'ABCD', [null, null, null, null], ['A', 'B'], 'up', [false, 'ABCD']],
		['second and third up above the first', 'ABCD', [null, null, null, null], ['B', 'C'], 'up', [true, 'BCAD']],
		['the last down stays', 'ABCD', [null, null, null, null], ['D'], 'down', [false, 'ABCD']],
		['a run down one place', 'ABCD', [null, null, null, null], ['A', 'B'], 'down', [true, 'CABD']],
		['within the category only', 'ABCD', ['x', null, 'x', null], ['C', 'D'], 'up', [true, 'CDAB']],
		['runs in two groups at once', 'ABCD', ['x', 'x', null, null], ['B', 'D'], 'up', [true, 'BADC']]
	])('%s', (_, names, categories, picked, direction, expected) => {
		expect(run(names.split(''), categories, picked, direction as 'up' | 'down')).toEqual(expected);
	});
});

it('makes version 4 UUIDs from random bytes', () => {
	expect(randomId((bytes) => bytes.fill(0xff))).toBe('ffffffff-ffff-4fff-bfff-ffffffffffff');
	expect(randomId()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
});
