import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { drawerStore, modalStore, toastStore } from '$lib/kit/overlays';
import { ConfigService } from '$lib/platform/core';
import type { CommandConfig, CorvaneConfig } from '$lib/platform/core/records/configuration';
import { currentConfigDir } from '$lib/features/workspace';
import CommandEditorDrawer from './CommandEditorDrawer.svelte';
import { reactive } from '$lib/kit/utils/reactive.testing.svelte';

vi.mock('$app/navigation', () => ({ invalidateAll: vi.fn(async () => {}) }));

const sent: CorvaneConfig[] = [];
let refuse = false;

beforeEach(() => {
	sent.length = 0;
	refuse = false;
	currentConfigDir.set({ name: 'General', is_default: true, is_deleted: false } as never);
	vi.spyOn(ConfigService, 'getCorvaneCommandActions').mockImplementation(() => Promise.resolve([]) as never);
	vi.spyOn(ConfigService, 'saveCorvaneConfig').mockImplementation(({ requestBody }) => {
		sent.push(JSON.parse(JSON.stringify(requestBody.corvane_config)));
		return (refuse ? Promise.reject(new Error('refused')) : Promise.resolve(undefined)) as never;
	});
});
afterEach(() => {
	cleanup();
	vi.restoreAllMocks();
	drawerStore.close();
	modalStore.clear();
	toastStore.clear();
});

function open(command: Partial<CommandConfig>, others: Partial<CommandConfig>[] = []) {
	const config = reactive({
		name: 'Clippy',
		commands: [{ name: 'Cmd', description: '', actions: [], ...command }, ...others]
	} as unknown as CorvaneConfig);
	drawerStore.open({
		id: 'edit-command',
		meta: {
			command: config.commands![0],
			corvaneConfig: config,
			corvaneConfigFile: { file: 'Clippy.yaml', name: 'Clippy' }
		}
	});
	const reload = vi.fn(async () => {});
	render(CommandEditorDrawer, { reload });
	return { config, command: config.commands![0], reload };
}

const settle = () => new Promise((r) => setTimeout(r, 0));
const q = <T extends Element = HTMLInputElement>(selector: string) => document.querySelector<T>(selector)!;

describe('CommandEditorDrawer', () => {
	it('saves a change and reloads the page data; an empty or taken name goes back with a toast', async () => {
		const { command, reload } = open({ name: 'Open Map' }, [{ name: 'Fire' }]);
		await fireEvent.change(q('[data-command-name-field]'), { target: { value: 'Open Doors' } });
		await settle();
		expect(sent.map((c) => c.commands!.map((x) => x.name))).toEqual([['Open Doors', 'Fire']]);
		expect(reload).toHaveBeenCalledTimes(1);
		for (const bad of ['  ', 'fire!']) {
			await fireEvent.change(q('[data-command-name-field]'), { target: { value: bad } });
			await settle();
			expect(command.name).toBe('Open Doors');
		}
		expect(sent.length).toBe(1);
		expect(get(toastStore).at(-1)).toMatchObject({ type: 'error' });
	});

	it("puts a system command's own fields back before saving", async () => {
		const { command } = open({ name: 'Wait', is_system_command: true, actions: [{ wait: 1 }], responses: ['ok'] });
		command.actions = [];
		command.responses = undefined;
		await fireEvent.change(q('textarea'), { target: { value: 'Waits a bit' } });
		await settle();
		expect(sent[0].commands![0]).toMatchObject({
			name: 'Wait',
			description: 'Waits a bit',
			actions: [{ wait: 1 }],
			responses: ['ok']
		});
		expect(document.querySelector('[data-delete-command]')).toBeNull();
	});

	it('control responses: off removes responses and context and saves; on alone saves nothing', async () => {
		const { command } = open({ responses: ['Done.'], additional_context: 'ctx' });
		const toggle = () => q<HTMLElement>('[data-drawer] [name="control-responses"]').closest('label')!;
		expect(q('[data-control-responses]')).toBeTruthy();
		await fireEvent.click(toggle());
		await settle();
		expect([command.responses, command.additional_context, sent.length]).toEqual([undefined, undefined, 1]);
		await fireEvent.click(toggle());
		await settle();
		expect(sent.length).toBe(1);
		expect(q('[data-control-responses]')).toBeTruthy();
	});

	it('removing the last phrase turns forcing off', async () => {
		const { command } = open({ instant_activation: ['open map'], force_instant_activation: true });
		command.instant_activation = [];
		await settle();
		expect(command.force_instant_activation).toBe(false);
		expect(sent.at(-1)!.commands![0].force_instant_activation).toBe(false);
	});

	it('closing saves and closes; a refused save keeps the drawer open with the error', async () => {
		open({});
		refuse = true;
		await fireEvent.click(q('[data-close-drawer]'));
		await settle();
		expect(get(drawerStore).open).toBe(true);
		expect(get(toastStore).at(-1)).toMatchObject({ type: 'error', message: 'refused' });
		refuse = false;
		await fireEvent.click(q('[data-close-drawer]'));
		await settle();
		expect(get(drawerStore).open).toBe(false);
	});
});
