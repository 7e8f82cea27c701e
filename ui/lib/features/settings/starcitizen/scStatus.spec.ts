import { describe, expect, it } from 'vitest';
import type { ScGamelogStatus, ScTelemetryStatus } from '$lib/platform/core/records/settings';
import { gamelogView, telemetryView } from './scStatus';

const log = (patch: Partial<ScGamelogStatus>): ScGamelogStatus => ({
	running: true,
	game_path_found: true,
	game_path: 'C:/Games/StarCitizen',
	environments: ['LIVE', 'PTU'],
	active_environment: '',
	rules_version: '7',
	...patch
});

describe('log reader status', () => {
	it.each([
		['error while stopped', { running: false, error: 'no file' }, 'danger', 'settings_sc_gamelog_error'],
		['error while running', { error: 'locked' }, 'danger', 'settings_sc_gamelog_error'],
		['game folder not found', { game_path_found: false }, 'warning', 'star_citizen_folder_not_game'],
		['reading the active build', { active_environment: 'LIVE' }, 'success', 'settings_sc_gamelog_reading'],
		['no builds yet', { environments: [] }, 'neutral', 'settings_sc_gamelog_waiting']
	])('%s', (_, patch, intent, key) => {
		const view = gamelogView(log(patch), true);
		expect(view).not.toBe('disabled');
		if (!view || view === 'disabled') throw new Error('no view');
		expect(view.badge).toMatchObject({ intent, text: { key } });
		// A running reader shows its rules even with an error.
		expect(view.rules !== null).toBe((patch as Partial<ScGamelogStatus>).running !== false);
	});

	it('reads all builds without an active one, and the rules check moment', () => {
		const view = gamelogView(log({ rules_last_success: 1766300000 }), true);
		if (!view || view === 'disabled') throw new Error('no view');
		expect(view.badge.text.params).toEqual({ environment: 'LIVE, PTU' });
		expect(view.checkedAt).toBe(1766300000);
	});

	it.each([
		['https://rules.example/contact', 'https://rules.example/contact'],
		['http://rules.example/contact', null],
		['javascript:alert(1)', null]
	])('maintainer url %s is linked as %s', (url, linked) => {
		const view = gamelogView(
			log({ rules_problem: 'invalid', maintainer: { name: 'Ann', discord: 'ann#1', url } }),
			true
		);
		if (!view || view === 'disabled') throw new Error('no view');
		expect(view.problem).toMatchObject({
			text: { key: 'settings_sc_gamelog_problem_invalid' },
			contact: { params: { name: 'Ann' } },
			discord: { params: { discord: 'ann#1' } },
			url: linked
		});
	});

	it('disabled shows only that, whatever the status; no status or an idle reader shows nothing', () => {
		expect(gamelogView(log({ running: false, error: 'x' }), false)).toBe('disabled');
		expect(gamelogView(null, true)).toBeNull();
		expect(gamelogView(log({ running: false }), true)).toBeNull();
	});
});

const tele = (patch: Partial<ScTelemetryStatus>): ScTelemetryStatus => ({
	released: true,
	state: 'waiting',
	variable_managed: true,
	variable_set: true,
	...patch
});

describe('telemetry status', () => {
	it.each([
		[{ state: 'live', vehicle: 'Cutlass' }, 'success', 'settings_sc_telemetry_live', null],
		[{ state: 'live', vehicle: '' }, 'success', 'settings_sc_telemetry_live_on_foot', null],
		[{ state: 'connected' }, 'info', 'settings_sc_telemetry_connected', null],
		[
			{ state: 'game_without_telemetry' },
			'warning',
			'settings_sc_telemetry_game_without',
			'settings_sc_telemetry_restart_launcher'
		],
		[
			{ state: 'game_without_telemetry', variable_managed: false },
			'warning',
			'settings_sc_telemetry_game_without',
			'settings_sc_telemetry_linux'
		],
		[{ state: 'off' }, 'neutral', 'disabled', null],
		[
			{ state: 'waiting', variable_set: undefined },
			'neutral',
			'settings_sc_telemetry_waiting',
			'settings_sc_telemetry_switched_on'
		],
		[
			{ state: 'waiting', variable_set: false },
			'neutral',
			'settings_sc_telemetry_waiting',
			'settings_sc_telemetry_not_switched_on'
		],
		[
			{ state: 'waiting', variable_managed: false },
			'neutral',
			'settings_sc_telemetry_waiting',
			'settings_sc_telemetry_linux'
		],
		[{ state: 'warp', detail: 'x' }, 'neutral', 'settings_sc_telemetry_waiting', null]
	])('%o', (patch, intent, key, advice) => {
		const view = telemetryView(tele(patch as Partial<ScTelemetryStatus>), true);
		if (!view || view === 'disabled') throw new Error('no view');
		expect(view.badge).toMatchObject({ intent, text: { key } });
		expect(view.advice?.key ?? null).toBe(advice);
		expect(view.detail).toBeNull();
	});

	it('shows the detail only for the two failure states', () => {
		const view = (state: string) => telemetryView(tele({ state, detail: 'v4.1 build 99' }), true);
		expect(view('incompatible')).toMatchObject({ detail: 'v4.1 build 99' });
		expect(view('unavailable')).toMatchObject({ detail: 'v4.1 build 99' });
		expect(view('connected')).toMatchObject({ detail: null });
	});
});
