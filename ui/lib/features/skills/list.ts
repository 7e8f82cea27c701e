// The skills list of the Corvane editor: what one load brings, how the rows are ordered, filtered and grouped, and
// what each row says about its verdict, its tools and the settings it still needs.
import { get, writable, type Writable } from 'svelte/store';
import { m } from '$lib/kit/i18n';
import { localizedText, type LocalizedTexts } from '$lib/kit/utils';
import { STORAGE_KEYS, persistedStore } from '$lib/kit/utils/storage';
import type {
	CorvaneSkillEntry,
	MissingSkill,
	SkillConfig,
	SkillInfo,
	SkillVerdict
} from '$lib/platform/core/records/configuration';

/** A text of a skill package: plain, or one per locale. */
export type SkillText = string | LocalizedTexts | null | undefined;

/** A package's text in the UI's locale (English where that one is empty). */
export function skillText(text: SkillText, locale: string): string {
	if (!text) return '';
	if (typeof text === 'string') return text;
	return localizedText({ ...text, en: text.en ?? '' }, locale) ?? '';
}

export const displayName = (skill: SkillInfo): string => skill.config?.display_name || skill.config?.name || skill.name;
export const isCustomSkill = (skill: SkillInfo): boolean => Boolean(skill.is_custom || skill.is_local);

export interface VerdictBadge {
	text: string;
	title: string;
}

const BADGES: Record<string, () => VerdictBadge> = {
	legacy_v2: () => ({ text: m.skills_badge_legacy_short(), title: m.skills_badge_legacy() }),
	quarantined: () => ({ text: m.skills_badge_quarantined_short(), title: m.skills_badge_quarantined() }),
	failed: () => ({ text: m.skills_badge_failed_short(), title: m.skills_badge_failed() })
};

/** The badge of a verdict; other outcomes, or none, show nothing. */
export function verdictBadge(outcome: string | undefined): VerdictBadge | null {
	return outcome && Object.hasOwn(BADGES, outcome) ? BADGES[outcome]() : null;
}

/** "{enabled}/{count} tools" while some are off, else the count. */
export function toolsCountText(count: number, enabled: number): string {
	if (enabled < count) return m.skills_tools_count_partial({ enabled, count });
	return count === 1 ? m.skills_tools_count_one() : m.skills_tools_count({ count });
}

/** The order of one load: enabled first, then by display name in the locale's order. */
export function orderSkills(entries: CorvaneSkillEntry[], locale: string): CorvaneSkillEntry[] {
	return [...entries].sort(
		(a, b) =>
			Number(b.is_enabled) - Number(a.is_enabled) || displayName(a.skill).localeCompare(displayName(b.skill), locale)
	);
}

/** Each tag once, in the order the skills first carry it. */
export function collectTags(entries: CorvaneSkillEntry[]): string[] {
	return [...new Set(entries.flatMap((entry) => entry.skill.config?.tags ?? []))];
}

export function filterSkills(entries: CorvaneSkillEntry[], search: string, tags: string[]): CorvaneSkillEntry[] {
	const text = search.trim().toLowerCase();
	return entries.filter(({ skill }) => {
		if (text && !displayName(skill).toLowerCase().includes(text) && !skill.name.toLowerCase().includes(text))
			return false;
		return tags.length === 0 || (skill.config?.tags ?? []).some((tag) => tags.includes(tag));
	});
}

export interface SkillGroups {
	custom: CorvaneSkillEntry[];
	core: CorvaneSkillEntry[];
	hidden: CorvaneSkillEntry[];
}

export function groupSkills(entries: CorvaneSkillEntry[], hidden: ReadonlySet<string>): SkillGroups {
	const groups: SkillGroups = { custom: [], core: [], hidden: [] };
	for (const entry of entries) {
		if (hidden.has(entry.skill.name)) groups.hidden.push(entry);
		else if (isCustomSkill(entry.skill)) groups.custom.push(entry);
		else groups.core.push(entry);
	}
	return groups;
}

/** A row has details when there is something to show in them. */
export function hasDetails(skill: SkillInfo): boolean {
	const config = skill.config;
	return Boolean(
		skill.tools?.length ||
		config?.custom_properties?.length ||
		config?.prompt ||
		config?.examples?.length ||
		skillText(config?.hint as SkillText, 'en')
	);
}

/** Replaces the Corvane's override of this skill, or appends it. */
export function withSkillOverride(list: SkillConfig[] | undefined, config: SkillConfig): SkillConfig[] {
	const all = [...(list ?? [])];
	const at = all.findIndex((entry) => entry.name === config.name);
	if (at >= 0) all[at] = config;
	else all.push(config);
	return all;
}

/** The names that go to uninstall: the skill's folder, else its name. */
export const uninstallName = (skill: SkillInfo): string => skill.folder_name || skill.name;

// Hidden skills: a JSON array in local storage; anything else there counts as none.
const storedHidden = persistedStore<unknown>(STORAGE_KEYS.local.hiddenSkills, []);

function readHidden(value: unknown): Set<string> {
	return new Set(Array.isArray(value) ? value.filter((name): name is string => typeof name === 'string') : []);
}

export interface HiddenSkills {
	subscribe: Writable<Set<string>>['subscribe'];
	hide(name: string): void;
	unhide(name: string): void;
}

function createHiddenSkills(store: Writable<unknown>): HiddenSkills {
	const own = writable(readHidden(get(store)));
	const write = (next: Set<string>) => {
		own.set(next);
		store.set([...next]);
	};
	return {
		subscribe: own.subscribe,
		hide: (name) => write(new Set([...get(own), name])),
		unhide: (name) => {
			const next = new Set(get(own));
			if (next.delete(name)) write(next);
		}
	};
}

export const hiddenSkills = createHiddenSkills(storedHidden);
export { createHiddenSkills };

export interface SkillsCore {
	getCorvaneSkills(configName: string, corvaneName: string): Promise<CorvaneSkillEntry[]>;
	getMissingCorvaneSkills(configName: string, corvaneName: string): Promise<MissingSkill[]>;
	getSkillVerdicts(): Promise<SkillVerdict[]>;
}

export interface SkillsLoad {
	entries: CorvaneSkillEntry[];
	missing: MissingSkill[];
	/** What the Corvane's discoverable_skills become: the enabled skills and those it names but lacks. */
	discoverable: string[];
}

/**
 * One load of a (configuration, Corvane) pair. Missing skills and verdicts are extras: their failures give none.
 * The verdicts go to `setVerdict` one by one, so those that arrived by message meanwhile stay.
 */
export async function loadSkills(
	core: SkillsCore,
	configName: string,
	corvaneName: string,
	setVerdict: (skill: string, outcome: string) => void
): Promise<SkillsLoad> {
	const entries = await core.getCorvaneSkills(configName, corvaneName);
	const missing = await core.getMissingCorvaneSkills(configName, corvaneName).catch(() => [] as MissingSkill[]);
	try {
		for (const verdict of await core.getSkillVerdicts()) setVerdict(verdict.skill, verdict.outcome);
	} catch {
		// the badges wait for the core's registration messages
	}
	const enabled = entries.filter((entry) => entry.is_enabled).map((entry) => entry.skill.name);
	// Keeping the names of skills that are not installed: else the editor's next save would drop them for good.
	const discoverable = [...new Set([...enabled, ...missing.map((skill) => skill.name)])];
	return { entries, missing, discoverable };
}
