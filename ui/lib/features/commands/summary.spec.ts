import { describe, expect, it } from 'vitest';
import type { CommandAction } from '$lib/platform/core/records/configuration';
import { fittingBadges, seconds, summaryBadges } from './summary';

describe('action summary', () => {
	it.each([
		[0.25, '.25s'],
		[0.5, '.5s'],
		[2, '2s'],
		[1.5, '1.5s']
	])('%s seconds read %s', (value, text) => expect(seconds(value)).toBe(text));

	it('writes one badge per shown part, none for skills, joysticks and unknown kinds', () => {
		const actions: CommandAction[] = [
			{ keyboard: { hotkey: 'shift+n', hold: 0.25 } },
			{ keyboard: { hotkey: 'm' } },
			{ mouse: { button: 'left', hold: 0.5 } },
			{ mouse: { move: [10, -5] } },
			{ mouse: { move_to: [3, 4] } },
			{ mouse: { scroll: -2 } },
			{ audio: { files: [{ name: 'alarm.wav', path: 'alerts' }], wait: true } },
			{
				audio: {
					files: [
						{ name: 'a', path: '' },
						{ name: 'b', path: '' }
					],
					stop: true
				}
			},
			{ wait: 0.5 },
			{ write: 'hello' },
			{ skill_action: { skill_name: 'Timer', function_name: 'set', parameters: {} } },
			{ joystick: { button: '1', guid: 'g', name: 'Stick' } },
			{ teleport: { to: 'mars' } } as CommandAction
		];
		expect(summaryBadges(actions).map((b) => `${b.kind}:${b.text}`)).toEqual([
			'key:shift+n .25s',
			'key:m',
			'mouse:left .5s',
			'move:[10,-5]',
			'move:[3,4]',
			'scroll:-2',
			'play:alarm.wav',
			'await:Await',
			'stop:One of 2 random files',
			'wait:.5s',
			'write:hello'
		]);
	});

	it.each([
		[[50, 50, 50], 158, 3],
		[[50, 50, 50], 157, 3],
		[[50, 50, 50], 156, 2],
		[[50, 50, 50], 103, 2],
		[[50, 50, 50], 102, 1],
		[[50], 10, 0],
		[[], 100, 0]
	])('badges %j in %i px: %i fit (4 px apart, 1 px slack)', (widths, available, count) =>
		expect(fittingBadges(widths, available)).toBe(count)
	);
});
