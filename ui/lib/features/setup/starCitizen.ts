import { readable, writable, type Readable } from 'svelte/store';
import type { Settings, StarCitizenFeature, StarCitizenSetup } from '$lib/platform/core/records/settings';

/** The calls this module makes of the core; the core client's services provide them. */
export interface StarCitizenCore {
	setPlaysStarCitizen(plays: boolean): Promise<StarCitizenSetup>;
	getSettings(): Promise<Settings>;
	getScTelemetryStatus(): Promise<{ released: boolean }>;
}

export const STAR_CITIZEN_PRESET = 'star_citizen';

/**
 * Tells the core whether the user plays, then takes the game-related parts of the core's fresh settings into the
 * caller's record. Nothing is copied unless both calls answered.
 */
export async function applyPlaysStarCitizen(
	core: Pick<StarCitizenCore, 'setPlaysStarCitizen' | 'getSettings'>,
	plays: boolean,
	settings: Settings
): Promise<StarCitizenSetup> {
	const setup = await core.setPlaysStarCitizen(plays);
	const fresh = await core.getSettings();
	settings.sc_gamelog = fresh.sc_gamelog;
	settings.sc_telemetry = fresh.sc_telemetry;
	settings.pronunciation = fresh.pronunciation;
	settings.star_citizen = fresh.star_citizen;
	if (settings.stt) settings.stt.presets = fresh.stt?.presets;
	else settings.stt = { presets: fresh.stt?.presets } as Settings['stt'];
	return setup;
}

export const scTelemetryReleased = writable(false);
let telemetryLoad: Promise<void> | null = null;

/** One successful load per page load; a failed one is forgotten so the next caller tries again. */
export function loadScTelemetryReleased(core: Pick<StarCitizenCore, 'getScTelemetryStatus'>): Promise<void> {
	if (telemetryLoad) return telemetryLoad;
	const load = core.getScTelemetryStatus().then(
		(status) => scTelemetryReleased.set(Boolean(status?.released)),
		(error) => {
			telemetryLoad = null;
			console.warn('[star citizen] telemetry status failed', error);
		}
	);
	telemetryLoad = load;
	return load;
}

/** Forgets the page load's telemetry answer (tests only). */
export function resetScTelemetryReleased(): void {
	telemetryLoad = null;
	scTelemetryReleased.set(false);
}

/**
 * The core's HUD support: unknown (null) until the system information answers on the first subscription, false
 * when that fails.
 */
export function createHudSupported(
	getSystemInfo: () => Promise<{ core?: { hud_supported?: boolean } }>
): Readable<boolean | null> {
	return readable<boolean | null>(null, (set) => {
		getSystemInfo().then(
			(info) => set(Boolean(info?.core?.hud_supported)),
			() => set(false)
		);
	});
}

/** The list without the game's preset, then the preset again at the end when switched on. */
export function withPreset(list: string[] | undefined, on: boolean): string[] {
	const rest = (list ?? []).filter((id) => id !== STAR_CITIZEN_PRESET);
	return on ? [...rest, STAR_CITIZEN_PRESET] : rest;
}

export function featuresShown(features: StarCitizenFeature[], plays: boolean): StarCitizenFeature[] {
	return plays ? features : features.filter((feature) => !feature.star_citizen);
}

export type BlockedReasonKey =
	| 'skills_requires_sc_gamelog'
	| 'skills_requires_sc_telemetry'
	| 'skills_requires_hud_unsupported'
	| 'skills_requires_hud_server';

/** Every requirement the settings leave unmet, in a fixed order. HUD support that is not yet known does not block. */
export function unmetRequirements(
	feature: Pick<StarCitizenFeature, 'requires'>,
	settings: Settings,
	hudSupported: boolean | null
): BlockedReasonKey[] {
	const needs = (id: string) => (feature.requires ?? []).includes(id);
	const unmet: BlockedReasonKey[] = [];
	if (needs('sc_gamelog') && !settings.sc_gamelog?.enabled) unmet.push('skills_requires_sc_gamelog');
	if (needs('sc_telemetry') && !settings.sc_telemetry?.enabled) unmet.push('skills_requires_sc_telemetry');
	if (needs('hud_server') && hudSupported === false) unmet.push('skills_requires_hud_unsupported');
	else if (needs('hud_server') && !settings.hud_server?.enabled) unmet.push('skills_requires_hud_server');
	return unmet;
}

/** Why a feature cannot be switched now (the first unmet requirement), or null. */
export function blockedReason(
	feature: Pick<StarCitizenFeature, 'requires'>,
	settings: Settings,
	hudSupported: boolean | null
): BlockedReasonKey | null {
	return unmetRequirements(feature, settings, hudSupported)[0] ?? null;
}

/** How the card names a feature, and which message describes it. */
export function featureLabel(
	feature: Pick<StarCitizenFeature, 'name' | 'display_name'>,
	telemetryReleased: boolean
): { title: string; descriptionKey: string | null } {
	const known: Record<string, [string, string]> = {
		corvane_starhead: ['StarHead', 'star_citizen_feature_starhead'],
		corvane_galactapedia: ['Galactapedia', 'star_citizen_feature_galactapedia'],
		ScGameEvents: [
			'Star Citizen Events',
			telemetryReleased ? 'star_citizen_feature_game_events' : 'star_citizen_feature_game_events_log'
		],
		SC_Accountant: ['Star Citizen Accountant', 'star_citizen_feature_accountant'],
		RadioChatter: ['Radio Chatter', 'star_citizen_feature_radio_chatter'],
		corvane_versetime: ['VerseTime', 'star_citizen_feature_versetime'],
		UEXCorp: ['UEXCorp', 'star_citizen_feature_uexcorp']
	};
	const entry = Object.hasOwn(known, feature.name) ? known[feature.name] : undefined;
	return entry
		? { title: entry[0], descriptionKey: entry[1] }
		: { title: feature.display_name ?? feature.name, descriptionKey: null };
}

export function corvaneDescriptionKey(name: unknown): string | null {
	if (name === 'ATC') return 'star_citizen_corvane_atc';
	if (name === 'Computer') return 'star_citizen_corvane_computer';
	return null;
}

/** "found" from a folder check: none without an answer, else whether it lists any installation. */
export function folderFound(check: { environments?: unknown[] } | null | undefined): boolean | null {
	if (!check) return null;
	return (check.environments ?? []).length > 0;
}
