import { describe, expect, it } from 'vitest';
import { emitUiSignal, uiSignal } from './signal';

describe('uiSignal', () => {
	it('delivers each signal as a new object, also when it repeats', () => {
		const seen: unknown[] = [];
		const stop = uiSignal.subscribe((s) => seen.push(s));
		emitUiSignal('secret_saved', { a: 1 });
		emitUiSignal('secret_saved', { a: 1 });
		stop();
		expect(seen).toHaveLength(3);
		expect(seen[1]).not.toBe(seen[2]);
		expect(seen[2]).toMatchObject({ tag: 'secret_saved', data: { a: 1 }, timestamp: expect.any(Number) });
	});
});
