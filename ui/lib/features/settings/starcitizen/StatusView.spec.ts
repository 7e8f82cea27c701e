import { describe, expect, it } from 'vitest';
import { render, waitFor } from '@testing-library/svelte';
import StatusProbe from './StatusProbe.test.svelte';

/** A socket that keeps its handlers, so a test can send and see what is registered. */
function fakeSocket(log: string[]) {
	const handlers = new Set<(message: { status: unknown }) => void>();
	return {
		handlers,
		addCommandHandler: (_: string, handler: (message: { status: unknown }) => void) => {
			log.push('add');
			handlers.add(handler);
		},
		removeCommandHandler: (_: string, handler: (message: { status: unknown }) => void) => {
			log.push('remove');
			handlers.delete(handler);
		}
	};
}

describe('status view', () => {
	it('listens before it asks, shows whichever came last and stops listening when destroyed', async () => {
		const log: string[] = [];
		const ws = fakeSocket(log);
		let answer: (value: { n: number }) => void = () => {};
		const read = () => {
			log.push('read');
			return new Promise<{ n: number }>((resolve) => (answer = resolve));
		};
		const view = render(StatusProbe, { props: { read, ws: ws as never } });
		expect(log).toEqual(['add', 'read']);
		expect(view.container.textContent?.trim()).toBe('none');
		[...ws.handlers].forEach((handler) => handler({ status: { n: 1 } }));
		await waitFor(() => expect(view.container.textContent?.trim()).toBe('1'));
		answer({ n: 2 });
		await waitFor(() => expect(view.container.textContent?.trim()).toBe('2'));
		view.unmount();
		expect(log.at(-1)).toBe('remove');
		expect(ws.handlers.size).toBe(0);
	});
});
