import { describe, expect, it } from 'vitest';
import { createMuteMemory, effectBlocked, toggleEffect } from './sound';

describe('sound effects', () => {
	it.each([
		[[], 'INTERIOR_LARGE', ['INTERIOR_LARGE']],
		[['INTERIOR_LARGE'], 'AI', ['AI', 'INTERIOR_LARGE']],
		[
			['INTERIOR_SMALL', 'AI', 'HIGH_END_RADIO'],
			'LOW_QUALITY_RADIO',
			['AI', 'LOW_QUALITY_RADIO', 'HIGH_END_RADIO', 'INTERIOR_SMALL']
		],
		[['AI', 'HIGH_END_RADIO'], 'AI', ['HIGH_END_RADIO']],
		[['UNKNOWN', 'AI'], 'INTERIOR_SMALL', ['AI', 'INTERIOR_SMALL']]
	])('%o with %s flipped is %o, in table order', (active, id, expected) => {
		expect(toggleEffect(active, id)).toEqual(expected);
	});

	it('one effect of a group blocks the others of that group only', () => {
		const active = ['LOW_QUALITY_RADIO'];
		expect(['MEDIUM_QUALITY_RADIO', 'HIGH_END_RADIO'].map((id) => effectBlocked(active, id))).toEqual([true, true]);
		expect(['LOW_QUALITY_RADIO', 'INTERIOR_SMALL', 'AI'].map((id) => effectBlocked(active, id))).toEqual([
			false,
			false,
			false
		]);
	});
});

describe('mute', () => {
	it('goes back to the last volume above 0, or 0.8 for a Corvane saved muted', () => {
		const saved = createMuteMemory(1.4);
		expect(saved.switch(true, 1.4)).toBe(0);
		expect(saved.switch(false, 0)).toBe(1.4);
		expect(saved.switch(true, 0.3)).toBe(0);
		expect(saved.switch(false, 0)).toBe(0.3);
		const muted = createMuteMemory(0);
		expect(muted.switch(false, 0)).toBe(0.8);
	});
});
