import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import { readable } from 'svelte/store';
import type { Settings, StarCitizenSetup } from '$lib/platform/core/records/settings';

const core = vi.hoisted(() => ({
	checkStarCitizenGameFolder: vi.fn(),
	toggleFeature: vi.fn(),
	getScTelemetryStatus: vi.fn(async () => ({ released: false }))
}));
vi.mock('./core', () => ({ starCitizenCore: core, hudSupported: readable(null) }));

const { default: StarCitizenSetupCard } = await import('./StarCitizenSetupCard.svelte');

function settings(): Settings {
	return {
		star_citizen: { plays: true, game_path: 'C:/SC' },
		sc_gamelog: { enabled: true },
		sc_telemetry: { enabled: false },
		stt: { presets: ['other'] },
		pronunciation: { rules: [], presets: [] },
		hud_server: { enabled: false }
	} as unknown as Settings;
}

function setup(): StarCitizenSetup {
	const feature = (name: string, requires: string[], star_citizen = true) => ({
		name,
		kind: 'skill',
		enabled: true,
		requires,
		star_citizen
	});
	return {
		game_folder: { path: 'C:/SC', environments: ['LIVE'] },
		corvanes: [
			{
				config_dir: { name: 'SC' },
				corvane_file: { file: 'atc', name: 'ATC' },
				features: [feature('ScGameEvents', ['sc_gamelog'])]
			},
			// Listed nowhere for a non-player, still switched off with the log reader.
			{
				config_dir: { name: 'SC' },
				corvane_file: { file: 'pc', name: 'Computer' },
				features: [feature('SC_Accountant', ['sc_gamelog']), feature('mine', [], false)]
			}
		]
	} as unknown as StarCitizenSetup;
}

const control = (container: HTMLElement, row: string) =>
	container.querySelector(`[data-row="${row}"] input[type="checkbox"]`) as HTMLInputElement;

beforeEach(() => {
	core.checkStarCitizenGameFolder.mockResolvedValue({ path: 'C:/SC', exists: true, environments: ['LIVE', 'PTU'] });
	core.toggleFeature.mockResolvedValue(null);
});
afterEach(() => {
	cleanup();
	vi.clearAllMocks();
});

describe('StarCitizenSetupCard', () => {
	it('names the installations found and turns the vocabulary preset on after the others', async () => {
		const values = settings();
		const onsave = vi.fn();
		const { container } = render(StarCitizenSetupCard, { settings: values, setup: setup(), onsave });
		await waitFor(() => expect(container.textContent).toContain('Star Citizen found (LIVE, PTU)'));
		await fireEvent.click(control(container, 'sc-vocabulary'));
		await waitFor(() => expect(onsave).toHaveBeenCalledOnce());
		expect(values.stt.presets).toEqual(['other', 'star_citizen']);
	});

	it('switching the log reader off switches off every feature that needs it, one after another', async () => {
		const values = settings();
		const { container } = render(StarCitizenSetupCard, { settings: values, setup: setup(), onsave: vi.fn() });
		await waitFor(() => expect(core.checkStarCitizenGameFolder).toHaveBeenCalled());
		await fireEvent.click(control(container, 'sc-log-reader'));
		await waitFor(() => expect(core.toggleFeature).toHaveBeenCalledTimes(2));
		expect(values.sc_gamelog.enabled).toBe(false);
		expect(core.toggleFeature.mock.calls.map((c) => [c[1], c[2]])).toEqual([
			['ScGameEvents', false],
			['SC_Accountant', false]
		]);
	});

	it('drops a change the host refuses', async () => {
		const values = settings();
		const onsave = vi.fn();
		const beforeChange = vi.fn(async () => Promise.reject(new Error('no')));
		const { container } = render(StarCitizenSetupCard, { settings: values, setup: setup(), onsave, beforeChange });
		await fireEvent.click(control(container, 'sc-pronunciation'));
		await waitFor(() => expect(beforeChange).toHaveBeenCalled());
		expect(onsave).not.toHaveBeenCalled();
		expect(values.pronunciation.presets).toEqual([]);
		await waitFor(() => expect(control(container, 'sc-pronunciation').checked).toBe(false));
	});

	it('switches the log reader off once when the folder holds no game, and keeps it off', async () => {
		core.checkStarCitizenGameFolder.mockResolvedValue({ path: 'C:/SC', exists: true, environments: [] });
		const values = settings();
		const onsave = vi.fn();
		const { container } = render(StarCitizenSetupCard, { settings: values, setup: setup(), onsave });
		await waitFor(() => expect(values.sc_gamelog.enabled).toBe(false));
		expect(onsave).toHaveBeenCalledOnce();
		expect(core.toggleFeature).not.toHaveBeenCalled();
		expect(control(container, 'sc-log-reader').disabled).toBe(true);
	});

	it('shows a non-player neither the folder nor the global section, and only the features outside the game', async () => {
		const { container } = render(StarCitizenSetupCard, { settings: settings(), setup: setup(), plays: false });
		expect(container.querySelector('[data-game-folder]')).toBeNull();
		expect(container.querySelector('[data-row="sc-log-reader"]')).toBeNull();
		expect([...container.querySelectorAll('[data-corvane]')].map((e) => e.getAttribute('data-corvane'))).toEqual([
			'Computer'
		]);
		await fireEvent.click(container.querySelector('[data-features-toggle]')!);
		expect(
			[...container.querySelectorAll('[data-row^="sc-Computer-"]')].map((e) => e.getAttribute('data-row'))
		).toEqual(['sc-Computer-mine']);
	});
});
