import { afterEach, expect, it, vi } from 'vitest';
import { ConfigService } from '$lib/platform/core';
import type { CorvaneConfig } from '$lib/platform/core/records/configuration';
import { createSaveQueue } from '$lib/features/workspace';
import { corvaneWriter } from './saves';

afterEach(() => vi.restoreAllMocks());

it("sends one save at a time, behind the editor's, and folds changes made meanwhile into one follow-up", async () => {
	const answers: (() => void)[] = [];
	const sent: string[] = [];
	vi.spyOn(ConfigService, 'saveCorvaneConfig').mockImplementation(({ requestBody }) => {
		sent.push((requestBody.corvane_config as CorvaneConfig).description as string);
		return new Promise<void>((resolve) => answers.push(resolve)) as never;
	});
	const queue = createSaveQueue();
	const config = { name: 'Clippy', description: 'first' } as unknown as CorvaneConfig;
	const target = {
		configDir: { name: 'General' } as never,
		corvaneFile: { file: 'Clippy.yaml', name: 'Clippy', is_deleted: false, avatar: '' },
		config
	};
	// The editor's own save of the Corvane is on its way.
	let editorDone!: () => void;
	void queue.run('General\nClippy.yaml', () => new Promise<void>((resolve) => (editorDone = resolve)));

	const writer = corvaneWriter(() => target, queue);
	const first = writer.save();
	config.description = 'second';
	const second = writer.save();
	config.description = 'third';
	const third = writer.save();
	await Promise.resolve();
	expect(sent).toEqual([]);
	editorDone();
	await vi.waitFor(() => expect(sent).toEqual(['third']));
	config.description = 'fourth';
	const fourth = writer.save();
	answers[0]();
	await vi.waitFor(() => expect(sent).toEqual(['third', 'fourth']));
	answers[1]();
	expect(await Promise.all([first, second, third, fourth])).toEqual([true, true, true, true]);
});
