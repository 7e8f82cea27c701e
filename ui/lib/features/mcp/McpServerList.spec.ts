import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import '$lib/kit/components/testDom';
import type { CorvaneConfig, CorvaneConfigFile } from '$lib/platform/core/records/configuration';
import type { Settings } from '$lib/platform/core/records/settings';
import { FakeSocket, fakeConnection } from '$lib/platform/connection/fakes';

const core = vi.hoisted(() => ({
	getCorvaneMcps: vi.fn(),
	getCorvaneSkills: vi.fn(),
	getMissingCorvaneSkills: vi.fn(async () => []),
	getSkillVerdicts: vi.fn(async () => []),
	toggleCorvaneMcp: vi.fn(),
	toggleCorvaneSkill: vi.fn()
}));
vi.mock('$lib/platform/core', async (original) => ({
	...(await original<typeof import('$lib/platform/core')>()),
	ConfigService: core
}));

const { default: McpServerList } = await import('./McpServerList.svelte');
const { SkillsList } = await import('$lib/features/skills');

const server = (name: string, is_enabled: boolean) => ({
	config: { name, display_name: name, type: 'http' },
	is_enabled,
	is_connected: false,
	tools: []
});
const skill = (name: string, is_enabled: boolean) => ({ skill: { name, config: { name } }, is_enabled });

/** What the editor hands the lists: it points at whichever Corvane it shows now. */
function editorTarget(name: string) {
	const target = {
		configName: 'General',
		file: { name, file: `${name}.yaml` } as CorvaneConfigFile,
		configDir: { name: 'General', directory: 'General' } as never,
		config: { name } as CorvaneConfig
	};
	return target;
}

beforeEach(() => {
	FakeSocket.all = [];
	vi.clearAllMocks();
});
afterEach(() => cleanup());

describe('MCP server list', () => {
	it('reloads for its own Corvane’s messages only, and stops listening once gone', async () => {
		core.getCorvaneMcps.mockResolvedValue([server('web', true), server('files', false)]);
		const { service, open } = fakeConnection();
		const target = editorTarget('Clippy');
		const view = render(McpServerList, { props: { target, ws: service } });
		const socket = open();
		await waitFor(() => expect(target.config.discoverable_mcps).toEqual(['web']));
		expect(core.getCorvaneMcps).toHaveBeenCalledWith({ configName: 'General', corvaneName: 'Clippy' });

		socket.receive({ command: 'mcp_state_changed', corvane_name: 'Sparky' });
		expect(core.getCorvaneMcps).toHaveBeenCalledTimes(1);
		socket.receive({ command: 'mcp_state_changed', corvane_name: 'Clippy' });
		expect(core.getCorvaneMcps).toHaveBeenCalledTimes(2);
		view.unmount();
		socket.receive({ command: 'mcp_state_changed', corvane_name: 'Clippy' });
		socket.receive({ command: 'mcp_oauth_state_changed', mcp_name: 'web', is_authorized: true });
		expect(core.getCorvaneMcps).toHaveBeenCalledTimes(2);
	});
});

describe('an answer for a Corvane no longer shown', () => {
	it.each([
		['MCP servers', McpServerList, core.getCorvaneMcps, [server('web', true)], 'discoverable_mcps'],
		['skills', SkillsList, core.getCorvaneSkills, [skill('Timer', true)], 'discoverable_skills']
	] as const)('is dropped by the %s list', async (_name, List, read, answer, field) => {
		let reply!: (value: unknown) => void;
		read.mockReturnValueOnce(new Promise((resolve) => (reply = resolve)));
		const { service } = fakeConnection();
		const target = editorTarget('Clippy');
		const clippy = target.config;
		const props = { target, ws: service, settings: {} as Settings };
		const view = render(List as typeof McpServerList, { props } as never);
		await waitFor(() => expect(read).toHaveBeenCalled());
		// The editor swaps to Sparky: its object now stands where Clippy's did, and the old list goes.
		target.file = { name: 'Sparky', file: 'Sparky.yaml' } as CorvaneConfigFile;
		target.config = { name: 'Sparky', [field]: ['Own'] } as CorvaneConfig;
		view.unmount();
		reply(answer);
		await new Promise((resolve) => setTimeout(resolve, 10));
		expect(target.config[field]).toEqual(['Own']);
		expect(clippy[field]).toBeUndefined();
	});
});

describe('a switch the core refuses', () => {
	it.each([
		['MCP server', McpServerList, core.getCorvaneMcps, [server('web', false)], core.toggleCorvaneMcp, 'mcp-toggle-web'],
		['skill', SkillsList, core.getCorvaneSkills, [skill('Timer', false)], core.toggleCorvaneSkill, 'skill-toggle-Timer']
	] as const)('of a %s goes back', async (_name, List, read, answer, toggle, name) => {
		read.mockResolvedValue(answer);
		toggle.mockRejectedValue(new Error('refused'));
		vi.spyOn(console, 'error').mockImplementation(() => {});
		const { service } = fakeConnection();
		const props = { target: editorTarget('Clippy'), ws: service, settings: {} as Settings };
		render(List as typeof McpServerList, { props } as never);
		const input = () => document.querySelector(`input[name="${name}"]`) as HTMLInputElement;
		await waitFor(() => expect(input()).not.toBeNull());
		await fireEvent.click(document.querySelector(`:has(> input[name="${name}"]) > [data-part="control"]`)!);
		await waitFor(() => expect(toggle).toHaveBeenCalled());
		await new Promise((resolve) => setTimeout(resolve, 10));
		expect(input().checked).toBe(false);
	});
});
