import type { PronunciationPreset, PronunciationRule } from '$lib/platform/core/records/settings';

/** The own rules after adding one: it goes first, and an earlier rule for the same written form goes. */
export function addRule(
	rules: readonly PronunciationRule[],
	written: string,
	spoken: string
): PronunciationRule[] | null {
	const rule = { written: written.trim(), spoken: spoken.trim() };
	if (!rule.written || !rule.spoken) return null;
	return [rule, ...rules.filter((other) => other.written !== rule.written)];
}

/** A rule with a blank side says nothing; it goes when an edit is committed. */
export function pruneRules(rules: readonly PronunciationRule[]): PronunciationRule[] {
	return rules.filter((rule) => rule.written.trim() !== '' && rule.spoken.trim() !== '');
}

export interface PronunciationCore {
	getPronunciationPresets(): Promise<PronunciationPreset[]>;
	getPronunciationPreset(id: string): Promise<PronunciationRule[]>;
}

export interface PresetRules {
	preset: PronunciationPreset;
	rules: PronunciationRule[];
}

/** The presets with their rules, read one after the other; any failure shows none. */
export async function loadPresetRules(core: PronunciationCore): Promise<PresetRules[]> {
	try {
		const presets = await core.getPronunciationPresets();
		const all: PresetRules[] = [];
		for (const preset of Array.isArray(presets) ? presets : []) {
			const rules = await core.getPronunciationPreset(preset.id);
			all.push({ preset, rules: Array.isArray(rules) ? rules : [] });
		}
		return all;
	} catch {
		return [];
	}
}
