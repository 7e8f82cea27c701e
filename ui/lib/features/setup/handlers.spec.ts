import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ScGamelogStatus } from '$lib/platform/connection';
import { FakeSocket, fakeConnection } from '$lib/platform/connection/fakes';
import { register, type SetupDeps } from './handlers';

const texts: SetupDeps['texts'] = {
	star_citizen_folder_warning: ({ path }) => `Star Citizen is not in ${path}. The Log Reader cannot read the game.`,
	star_citizen_folder_warning_action: () => 'Choose folder'
};

function setup({ core }: { core: SetupDeps['core'] }) {
	const toast = { trigger: vi.fn((_t: unknown) => 'toast-1') };
	const deps = { core, texts, toast, navigate: vi.fn() };
	const { service, open } = fakeConnection();
	register(service, deps);
	const socket = open();
	return { toast, deps, send: (message: object) => socket.receive(message) };
}

beforeEach(() => {
	vi.useFakeTimers();
	FakeSocket.all = [];
});
afterEach(() => vi.useRealTimers());

describe('game-log state', () => {
	it('warns once per missing game path, also for the state read at mount, and the action opens the settings', async () => {
		const missing = (game_path: string): ScGamelogStatus => ({ running: true, game_path_found: false, game_path });
		const core = {
			getConfigDirs: vi.fn(async () => ({ current_config_dir: null })),
			getScGamelogStatus: vi.fn(async () => missing(''))
		};
		const { send, toast, deps } = setup({ core });
		await vi.advanceTimersByTimeAsync(0);
		send({ command: 'sc_gamelog_state_changed', status: missing('') });
		send({ command: 'sc_gamelog_state_changed', status: missing('C:\\Games\\SC') });
		send({ command: 'sc_gamelog_state_changed', status: missing('C:\\Games\\SC') });
		send({ command: 'sc_gamelog_state_changed', status: { running: false, game_path_found: false, game_path: 'D:' } });
		const messages = toast.trigger.mock.calls.map(([t]) => (t as { message: string }).message);
		expect(messages).toEqual([
			'Star Citizen is not in "". The Log Reader cannot read the game.',
			'Star Citizen is not in C:\\Games\\SC. The Log Reader cannot read the game.'
		]);
		const first = toast.trigger.mock.calls[0][0] as {
			type: string;
			autohide: boolean;
			action: { label: string; response(): void };
		};
		expect([first.type, first.autohide, first.action.label]).toEqual(['warning', false, 'Choose folder']);
		first.action.response();
		expect(deps.navigate).toHaveBeenCalledWith('/settings?tab=starcitizen');
	});
});
