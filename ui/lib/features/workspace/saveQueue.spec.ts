import { describe, expect, it } from 'vitest';
import { createSaveQueue } from './saveQueue';

/** A task that records when it starts, with what, and settles when told. */
function controlled() {
	const started: string[] = [];
	const settle: Record<string, (ok: boolean) => void> = {};
	const task = (label: () => string) => () =>
		new Promise<string>((resolve, reject) => {
			const sent = label();
			started.push(sent);
			settle[sent] = (ok) => (ok ? resolve(sent) : reject(new Error(sent)));
		});
	return { started, settle, task };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

describe('createSaveQueue', () => {
	it('runs one key at a time, each task reading the state when its turn comes; a failure does not stop the next', async () => {
		const queue = createSaveQueue();
		const { started, settle, task } = controlled();
		let volume = 1;
		const first = queue.run(
			'clippy',
			task(() => `clippy@${volume}`)
		);
		volume = 0;
		const second = queue.run(
			'clippy',
			task(() => `clippy@${volume}`)
		);
		volume = 0.7;
		void queue.run(
			'sparky',
			task(() => 'sparky')
		);
		await flush();
		expect(started).toEqual(['clippy@1', 'sparky']);
		settle['clippy@1'](false);
		await expect(first).rejects.toThrow('clippy@1');
		await flush();
		expect(started).toEqual(['clippy@1', 'sparky', 'clippy@0.7']);
		settle['clippy@0.7'](true);
		await expect(second).resolves.toBe('clippy@0.7');
		expect(queue.busy('clippy')).toBe(false);
		expect(queue.busy('sparky')).toBe(true);
	});

	it('coalesces saves that wait behind one in flight into one follow-up; whenSettled waits for all', async () => {
		const queue = createSaveQueue();
		const { started, settle, task } = controlled();
		let n = 0;
		const label = () => `save ${++n}`;
		void queue.run('k', task(label), { coalesce: true });
		await flush();
		const a = queue.run('k', task(label), { coalesce: true });
		const b = queue.run('k', task(label), { coalesce: true });
		expect(a).toBe(b);
		let settled = false;
		void queue.whenSettled().then(() => (settled = true));
		settle['save 1'](true);
		await flush();
		expect(started).toEqual(['save 1', 'save 2']);
		expect(settled).toBe(false);
		settle['save 2'](true);
		await expect(a).resolves.toBe('save 2');
		await flush();
		expect(settled).toBe(true);
	});
});
