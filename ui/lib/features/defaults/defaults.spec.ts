import { expect, it, vi } from 'vitest';
import type { CorvaneConfig, DefaultsConfig } from '$lib/platform/core/records/configuration';
import { defaultsWriter, missingPlaceholders } from './defaults';

it.each([
	['You are {backstory}. {skills}', false],
	['You are {backstory}.', true],
	['{skills} only', true],
	[undefined, true]
])('system prompt %j lacks a placeholder: %s', (prompt, missing) => expect(missingPlaceholders(prompt)).toBe(missing));

it('asks the core to validate every save and folds changes made meanwhile into one with the latest defaults', async () => {
	const calls: { silent: unknown; skip: unknown; prompt: unknown }[] = [];
	let answer!: () => void;
	const send = vi.fn(
		(options: { silent?: boolean | null; skipConfigValidation?: boolean | null; requestBody: DefaultsConfig }) => {
			calls.push({
				silent: options.silent,
				skip: options.skipConfigValidation,
				prompt: (options.requestBody as unknown as CorvaneConfig).prompts?.system_prompt
			});
			return new Promise<void>((resolve) => (answer = resolve)) as never;
		}
	);
	const defaults = { prompts: { system_prompt: 'a' } } as unknown as CorvaneConfig;
	const writer = defaultsWriter(
		() => ({ ...defaults, prompts: { ...defaults.prompts } }) as unknown as DefaultsConfig,
		send
	);
	const first = writer.save();
	defaults.prompts!.system_prompt = 'b';
	void writer.save();
	defaults.prompts!.system_prompt = 'c';
	const last = writer.save();
	answer();
	await first;
	await vi.waitFor(() => expect(calls.length).toBe(2));
	answer();
	await last;
	expect(calls).toEqual([
		{ silent: true, skip: false, prompt: 'a' },
		{ silent: true, skip: false, prompt: 'c' }
	]);
});
