import type { HudProfile, HudProfileState } from '$lib/platform/core/records/settings';

/** The profile a configuration uses: the first that names it, else the default one, else none. */
export function profileFor(state: Pick<HudProfileState, 'profiles'> | null, configName: string): HudProfile | null {
	const profiles = state?.profiles ?? [];
	return profiles.find((p) => (p.configs ?? []).includes(configName)) ?? profiles.find((p) => p.is_default) ?? null;
}
