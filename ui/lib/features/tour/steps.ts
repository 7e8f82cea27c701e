import { m } from '$lib/kit/i18n';

/** A place of the UI that the product tour visits; `TourAnchor` takes these as its properties. */
export interface TourStepText {
	id: string;
	position: number;
	title: string;
	/** HTML. */
	message: string;
}

// The tour runs by position; the texts are read when a page marks its place, in the UI's locale.
const STEPS = {
	terminal_panel: [5, m.male_acidic_dingo_aim, m.shy_away_lamb_laugh],
	global_settings: [15, m.cozy_male_blackbird_compose, m.ok_fresh_mare_gaze],
	global_profile: [20, m.gaudy_weak_gorilla_thrive, m.maroon_sound_hawk_revive],
	corvane_settings_backstory: [101, m.acidic_livid_bulldog_trust, m.icy_sound_gopher_explore],
	corvane_settings_system_prompt: [102, m.edit_defaults_system_prompt, m.alive_heroic_turtle_learn],
	corvane_settings_ptt_key: [103, m.config_record_key, m.section_hint_basic],
	corvane_settings_ai_processing: [110, m.weak_proof_mare_nudge, m.ai_models_section_hint],
	corvane_settings_tts_provider: [120, m.config_tts_provider, m.config_tts_provider_section_hint],
	corvane_settings_audio_output: [130, m.honest_dull_shell_adapt, m.chunky_wise_frog_buy],
	corvane_settings_commands_list_overview: [201, m.lost_weird_toad_support, m.silly_fluffy_firefox_laugh],
	corvane_settings_commands_list_example: [202, m.flat_long_tapir_agree, m.jumpy_dry_chicken_pray],
	corvane_settings_commands_list_example_grid: [202, m.flat_long_tapir_agree, m.jumpy_dry_chicken_pray],
	corvane_settings_commands_example_name: [210, m.great_heavy_marmot_nail, m.extra_glad_vole_fulfill],
	corvane_settings_commands_example_instant_activation: [
		211,
		m.commandlist_command_instant_activation_header,
		m.bold_basic_eagle_pull
	],
	corvane_settings_commands_example_actions: [213, m.male_true_monkey_jest, m.yummy_tiny_fish_foster]
} satisfies Record<string, [number, () => string, () => string]>;

export type TourStepId = keyof typeof STEPS;

/** The step of a marked place: `<TourAnchor {...tourStep('global_settings')}>`. */
export function tourStep(id: TourStepId): TourStepText {
	const [position, title, message] = STEPS[id];
	return { id, position, title: title(), message: message() };
}
