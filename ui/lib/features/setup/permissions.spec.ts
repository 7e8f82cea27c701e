import { get } from 'svelte/store';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Settings, StarCitizenSetup } from '$lib/platform/core/records/settings';
import { requiredPermissionsGranted } from './permissions';
import {
	applyPlaysStarCitizen,
	blockedReason,
	featureLabel,
	featuresShown,
	loadScTelemetryReleased,
	resetScTelemetryReleased,
	scTelemetryReleased,
	withPreset
} from './starCitizen';

afterEach(() => resetScTelemetryReleased());

describe('required permissions', () => {
	it.each([
		['granted', 'granted', 'denied', true],
		['granted', 'not_determined', 'granted', false],
		['denied', 'granted', 'granted', false]
	])('microphone %s and accessibility %s (screen %s) count as granted: %s', (microphone, accessibility, screen, ok) => {
		expect(
			requiredPermissionsGranted({ platform_supported: true, microphone, accessibility, screen_recording: screen })
		).toBe(ok);
	});
});

describe('Star Citizen setup', () => {
	const fresh = {
		sc_gamelog: { enabled: true },
		sc_telemetry: { enabled: true },
		pronunciation: { rules: [], presets: ['star_citizen'] },
		stt: { provider: 'x', presets: ['star_citizen'] },
		star_citizen: { plays: true, game_path: 'C:/SC' },
		spoken_language: 'fr'
	} as unknown as Settings;
	const mine = () =>
		({
			spoken_language: 'de',
			stt: { provider: 'mine', presets: [] },
			sc_gamelog: { enabled: false }
		}) as unknown as Settings;

	it('takes only the game-related parts of the fresh settings', async () => {
		const settings = mine();
		const setup = { corvanes: [], game_folder: { path: '', environments: [] } } as StarCitizenSetup;
		const answer = await applyPlaysStarCitizen(
			{ setPlaysStarCitizen: vi.fn(async () => setup), getSettings: vi.fn(async () => fresh) },
			true,
			settings
		);
		expect(answer).toBe(setup);
		expect(settings.spoken_language).toBe('de');
		expect(settings.stt).toEqual({ provider: 'mine', presets: ['star_citizen'] });
		expect(settings.star_citizen).toEqual(fresh.star_citizen);
		expect(settings.sc_gamelog).toEqual({ enabled: true });
	});

	it('changes nothing when the second call fails', async () => {
		const settings = mine();
		const before = structuredClone(settings);
		await expect(
			applyPlaysStarCitizen(
				{
					setPlaysStarCitizen: vi.fn(async () => ({}) as StarCitizenSetup),
					getSettings: vi.fn(async () => Promise.reject(new Error('x')))
				},
				false,
				settings
			)
		).rejects.toThrow('x');
		expect(settings).toEqual(before);
	});

	it('loads the telemetry switch once, and again only after a failure', async () => {
		vi.spyOn(console, 'warn').mockImplementation(() => {});
		const failing = { getScTelemetryStatus: vi.fn(async () => Promise.reject(new Error('down'))) };
		await loadScTelemetryReleased(failing);
		const working = { getScTelemetryStatus: vi.fn(async () => ({ released: true })) };
		await Promise.all([loadScTelemetryReleased(working), loadScTelemetryReleased(working)]);
		await loadScTelemetryReleased(working);
		expect(working.getScTelemetryStatus).toHaveBeenCalledOnce();
		expect(get(scTelemetryReleased)).toBe(true);
	});

	const on = { sc_gamelog: { enabled: true }, sc_telemetry: { enabled: true }, hud_server: { enabled: true } };
	it.each([
		[['sc_gamelog'], { ...on, sc_gamelog: { enabled: false } }, true, 'skills_requires_sc_gamelog'],
		[['sc_telemetry'], { ...on, sc_telemetry: { enabled: false } }, true, 'skills_requires_sc_telemetry'],
		[['hud_server'], on, false, 'skills_requires_hud_unsupported'],
		[['hud_server'], { ...on, hud_server: { enabled: false } }, null, 'skills_requires_hud_server'],
		[['hud_server'], on, null, null],
		[['sc_gamelog', 'hud_server'], { ...on, sc_gamelog: { enabled: false } }, false, 'skills_requires_sc_gamelog']
	])('a feature needing %j is blocked by %j (HUD %s): %s', (requires, settings, hud, reason) => {
		expect(blockedReason({ requires }, settings as unknown as Settings, hud)).toBe(reason);
	});

	it('keeps the other presets in order and puts the game last', () => {
		expect(withPreset(undefined, true)).toEqual(['star_citizen']);
		expect(withPreset(['a', 'star_citizen', 'b'], true)).toEqual(['a', 'b', 'star_citizen']);
		expect(withPreset(['a', 'star_citizen', 'b'], false)).toEqual(['a', 'b']);
	});

	it('shows only the features outside the game to someone who does not play, and names known ones', () => {
		const features = [
			{ name: 'ScGameEvents', star_citizen: true },
			{ name: 'mine', display_name: 'Mine', star_citizen: false }
		] as never[];
		expect(featuresShown(features, false).map((f: { name: string }) => f.name)).toEqual(['mine']);
		expect(featureLabel({ name: 'ScGameEvents' }, false)).toEqual({
			title: 'Star Citizen Events',
			descriptionKey: 'star_citizen_feature_game_events_log'
		});
		expect(featureLabel({ name: 'mine', display_name: 'Mine' }, true)).toEqual({ title: 'Mine', descriptionKey: null });
		expect(featureLabel({ name: 'toString' }, true).title).toBe('toString');
	});
});
