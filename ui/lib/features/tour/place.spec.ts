import { describe, expect, it } from 'vitest';
import { placeTour, type Box } from './place';

const window = { width: 1000, height: 800 };
const popup = { width: 300, height: 200 };
const box = (left: number, top: number, right: number, bottom: number): Box => ({ left, top, right, bottom });

describe('placeTour', () => {
	it.each([
		['room on the right', box(100, 300, 200, 400), popup, { left: 200, top: 250 }],
		['at the right edge: left of it', box(900, 300, 1000, 340), popup, { left: 600, top: 220 }],
		['as wide as the window, more room below', box(0, 100, 1000, 150), popup, { left: 350, top: 150 }],
		['as wide as the window, more room above', box(0, 500, 1000, 550), popup, { left: 350, top: 300 }],
		// Equal room right and left (350 each), none above or below.
		['a tie goes to the earlier place', box(350, 0, 650, 800), popup, { left: 650, top: 300 }],
		// Fits nowhere: the most room of all (below: 700) even though it needs 900.
		['too tall for any place', box(0, 60, 1000, 100), { width: 300, height: 900 }, { left: 350, top: 0 }],
		['larger than the window: top left', box(400, 300, 500, 400), { width: 1200, height: 900 }, { left: 0, top: 0 }],
		['clamped into the window', box(10, 760, 60, 790), popup, { left: 60, top: 600 }]
	])('%s', (_, element, size, expected) => {
		expect(placeTour(element, size, window).popup).toEqual(expected);
	});

	it('dims the whole window but the element', () => {
		expect(placeTour(box(10, 20, 30, 40), popup, window).clipPath).toBe(
			'polygon(0px 0px, 0px 800px, 10px 800px, 10px 20px, 30px 20px, 30px 40px, 10px 40px, 10px 800px, 1000px 800px, 1000px 0px)'
		);
	});
});
