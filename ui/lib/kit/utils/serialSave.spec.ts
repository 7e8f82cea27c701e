import { describe, expect, it } from 'vitest';
import { get } from 'svelte/store';
import { serialSave } from './serialSave';

/** A core whose requests end when the test says so; it records each body as it was sent and the overlap. */
function fakeCore() {
	const record = { value: 0 };
	const sent: number[] = [];
	const open: { body: number; end: (ok: boolean) => void }[] = [];
	let maxOpen = 0;
	const send = () =>
		new Promise<number>((resolve, reject) => {
			const body = record.value;
			sent.push(body);
			const entry = {
				body,
				end: (ok: boolean) => {
					open.splice(open.indexOf(entry), 1);
					if (ok) resolve(body);
					else reject(new Error(`refused ${body}`));
				}
			};
			open.push(entry);
			maxOpen = Math.max(maxOpen, open.length);
		});
	return { record, sent, open, send, maxOpen: () => maxOpen };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('serialSave', () => {
	it('keeps one request in flight and folds every call made meanwhile into one, sent with the newest state', async () => {
		const core = fakeCore();
		const lane = serialSave(core.send);
		core.record.value = 1;
		const first = lane.save();
		core.record.value = 2;
		const second = lane.save();
		core.record.value = 3;
		const third = lane.save();
		expect(second).toBe(third);
		expect(core.sent).toEqual([1]);

		core.open[0].end(true);
		await expect(first).resolves.toBe(1);
		expect(core.sent).toEqual([1, 3]);
		core.open[0].end(true);
		await expect(third).resolves.toBe(3);
		expect(core.maxOpen()).toBe(1);
	});

	it('ends a call only with a request sent after it, and passes a failure to the callers of that request', async () => {
		const core = fakeCore();
		const lane = serialSave(core.send);
		const ended: string[] = [];
		lane.save().then(() => ended.push('first'));
		const late = lane.save().catch((error: Error) => ended.push(error.message));
		core.record.value = 7;
		core.open[0].end(true);
		await flush();
		expect(ended).toEqual(['first']);
		core.open[0].end(false);
		await late;
		expect(ended).toEqual(['first', 'refused 7']);

		// A failed request does not stop the line.
		const after = lane.save();
		core.open[0].end(true);
		await expect(after).resolves.toBe(7);
	});

	it('runs other writes in line, never folded into a save', async () => {
		const core = fakeCore();
		const lane = serialSave(core.send);
		const seenByTask: number[][] = [];
		void lane.save();
		const task = lane.run(async () => {
			seenByTask.push([core.sent.length, core.open.length]);
			return 'answer';
		});
		const later = lane.save();
		expect(core.sent).toHaveLength(1);
		core.open[0].end(true);
		await expect(task).resolves.toBe('answer');
		await flush();
		// The task ran after the first save had ended and before the second was sent.
		expect(seenByTask).toEqual([[1, 0]]);
		expect(core.sent).toHaveLength(2);
		core.open[0].end(true);
		await later;
	});

	it('is busy while anything is in flight or waiting, and whenSettled waits for all of it', async () => {
		const core = fakeCore();
		const lane = serialSave(core.send);
		await lane.whenSettled();
		const seen: boolean[] = [];
		const stop = lane.busy.subscribe((busy) => seen.push(busy));
		void lane.save();
		void lane.save();
		let settled = false;
		void lane.whenSettled().then(() => (settled = true));
		core.open[0].end(true);
		await flush();
		expect(get(lane.busy)).toBe(true);
		expect(settled).toBe(false);
		core.open[0].end(true);
		await flush();
		expect(settled).toBe(true);
		expect(seen).toEqual([false, true, false]);
		stop();
	});

	it('treats a send that throws at once like a failed request', async () => {
		const lane = serialSave<void>(() => {
			throw new Error('no body');
		});
		await expect(lane.save()).rejects.toThrow('no body');
		expect(get(lane.busy)).toBe(false);
	});
});
