import type { ScGamelogStatus, ScTelemetryStatus } from '$lib/platform/core/records/settings';

export type Intent = 'success' | 'info' | 'warning' | 'danger' | 'neutral';
/** A catalogue key with its parameters. */
export type Text = { key: string; params?: Record<string, string> };
export type BadgeView = { intent: Intent; text: Text };

export interface GamelogView {
	badge: BadgeView;
	rules: Text | null;
	/** Seconds since 1970 of the last successful rules check, when known. */
	checkedAt: number | null;
	problem: { text: Text; contact: Text; discord: Text | null; url: string | null } | null;
}

const PROBLEMS: Record<string, string> = {
	unreachable: 'settings_sc_gamelog_problem_unreachable',
	invalid: 'settings_sc_gamelog_problem_invalid',
	needs_update: 'settings_sc_gamelog_problem_needs_update'
};

const DISABLED: BadgeView = { intent: 'neutral', text: { key: 'disabled' } };

function seconds(value: unknown): number | null {
	if (value === null || value === undefined || value === '') return null;
	const n = Number(value);
	return Number.isFinite(n) && n > 0 ? n : null;
}

/** What the log reader's card shows; null for nothing (no status yet, or neither running nor failed). */
export function gamelogView(status: ScGamelogStatus | null, enabled: boolean): GamelogView | 'disabled' | null {
	if (!enabled) return 'disabled';
	if (!status) return null;
	const error = status.error ? String(status.error) : '';
	const errorBadge: BadgeView = { intent: 'danger', text: { key: 'settings_sc_gamelog_error', params: { error } } };
	if (error && !status.running) return { badge: errorBadge, rules: null, checkedAt: null, problem: null };
	if (!status.running) return null;
	const environments = (status.environments ?? []).map(String);
	let badge: BadgeView;
	if (error) badge = errorBadge;
	else if (!status.game_path_found) badge = { intent: 'warning', text: { key: 'star_citizen_folder_not_game' } };
	else if (environments.length > 0) {
		const environment = status.active_environment ? String(status.active_environment) : environments.join(', ');
		badge = { intent: 'success', text: { key: 'settings_sc_gamelog_reading', params: { environment } } };
	} else badge = { intent: 'neutral', text: { key: 'settings_sc_gamelog_waiting' } };
	const problemKey = status.rules_problem ? PROBLEMS[status.rules_problem] : undefined;
	const maintainer: { name?: unknown; discord?: unknown; url?: unknown } = status.maintainer ?? {};
	const url = typeof maintainer.url === 'string' && maintainer.url.startsWith('https://') ? maintainer.url : null;
	return {
		badge,
		rules: { key: 'settings_sc_gamelog_rules', params: { version: String(status.rules_version ?? '') } },
		checkedAt: seconds(status.rules_last_success),
		problem: problemKey
			? {
					text: { key: problemKey },
					contact: { key: 'settings_sc_gamelog_contact', params: { name: String(maintainer.name ?? '') } },
					discord: maintainer.discord
						? { key: 'settings_sc_gamelog_contact_discord', params: { discord: String(maintainer.discord) } }
						: null,
					url
				}
			: null
	};
}

export interface TelemetryView {
	badge: BadgeView;
	advice: Text | null;
	detail: string | null;
}

const KNOWN = ['live', 'connected', 'game_without_telemetry', 'incompatible', 'unavailable', 'off', 'waiting'];

export function telemetryView(status: ScTelemetryStatus | null, enabled: boolean): TelemetryView | 'disabled' | null {
	if (!enabled) return 'disabled';
	if (!status) return null;
	const state = KNOWN.includes(status.state) ? status.state : 'waiting';
	const managed = status.variable_managed === true;
	const badges: Record<string, BadgeView> = {
		live: status.vehicle
			? { intent: 'success', text: { key: 'settings_sc_telemetry_live', params: { vehicle: String(status.vehicle) } } }
			: { intent: 'success', text: { key: 'settings_sc_telemetry_live_on_foot' } },
		connected: { intent: 'info', text: { key: 'settings_sc_telemetry_connected' } },
		game_without_telemetry: { intent: 'warning', text: { key: 'settings_sc_telemetry_game_without' } },
		incompatible: { intent: 'danger', text: { key: 'settings_sc_telemetry_incompatible' } },
		unavailable: { intent: 'danger', text: { key: 'settings_sc_telemetry_unavailable' } },
		off: DISABLED,
		waiting: { intent: 'neutral', text: { key: 'settings_sc_telemetry_waiting' } }
	};
	let advice: string | null = null;
	if (state === 'game_without_telemetry')
		advice = managed ? 'settings_sc_telemetry_restart_launcher' : 'settings_sc_telemetry_linux';
	// A state this UI does not know shows as waiting, but without the advice of the real one.
	else if (status.state === 'waiting')
		advice = managed
			? status.variable_set === false
				? 'settings_sc_telemetry_not_switched_on'
				: 'settings_sc_telemetry_switched_on'
			: 'settings_sc_telemetry_linux';
	const detail = status.detail && (state === 'incompatible' || state === 'unavailable') ? String(status.detail) : null;
	return { badge: badges[state], advice: advice ? { key: advice } : null, detail };
}
