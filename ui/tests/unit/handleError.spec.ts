import { describe, expect, it, vi } from 'vitest';
import { handleError } from '../../hooks.client';

describe('handleError', () => {
	it.each([
		['an error object gives its own message', new Error('load failed'), 'load failed'],
		['an error without a message gives the empty text', new Error(''), ''],
		['anything else gives the router message', { reason: 'x' }, 'Internal Error']
	])('%s', (_name, error, expected) => {
		const log = vi.spyOn(console, 'error').mockImplementation(() => {});
		// eslint-disable-next-line @typescript-eslint/no-explicit-any
		const answer = handleError({ error, message: 'Internal Error', status: 500, event: {} as any });
		expect(answer).toEqual({ message: expected });
		expect(log).toHaveBeenCalledWith('Unhandled client error:', error);
	});
});
