// The custom properties of a skill: how they are laid out in blocks, which options they carry, how a range is
// committed, and how a multiple voice list grows. What is remembered for the whole run lives here too.
import type { CoreRecord, CustomProperty, VoiceSelection } from '$lib/platform/core/records/configuration';

export interface PropertyGroup {
	id: string;
	name: string;
	hint?: string;
	toggle?: string;
}

export interface GroupBlock {
	group: PropertyGroup;
	properties: CustomProperty[];
	/** The boolean property that switches the group, when it has one. */
	toggle?: CustomProperty;
}

export interface PropertyBlocks {
	ungrouped: CustomProperty[];
	groups: GroupBlock[];
	/** Properties that name a group no group has. */
	strays: CustomProperty[];
}

const KIND_ORDER = [
	'textarea',
	'string',
	'directory',
	'file',
	'color',
	'voice_selection',
	'number',
	'range_slider',
	'single_select',
	'boolean'
];

/** Ungrouped fields by kind (kinds outside the list first), required ones first within a kind; stable otherwise. */
export function sortProperties(properties: CustomProperty[]): CustomProperty[] {
	const rank = (property: CustomProperty) => KIND_ORDER.indexOf(String(property.property_type));
	return [...properties].sort((a, b) => rank(a) - rank(b) || Number(Boolean(b.required)) - Number(Boolean(a.required)));
}

export function propertyBlocks(properties: CustomProperty[], groups: PropertyGroup[]): PropertyBlocks {
	const known = new Set(groups.map((group) => group.id));
	const toggles = new Set(groups.map((group) => group.toggle).filter(Boolean));
	const listed = properties.filter((property) => !toggles.has(property.id));
	const strays = listed.filter((property) => property.group && !known.has(property.group));
	const ungrouped = sortProperties(listed.filter((property) => !property.group || !known.has(property.group)));
	const blocks = groups
		.map((group) => ({
			group,
			properties: listed.filter((property) => property.group === group.id),
			toggle: group.toggle ? properties.find((property) => property.id === group.toggle) : undefined
		}))
		.filter((block) => block.properties.length > 0 || block.toggle);
	return { ungrouped, groups: blocks, strays };
}

// Owners already warned about properties of unknown groups, for the whole run.
const warnedOwners = new Set<string>();

/** Calls `warn` with the names of the stray properties once per owner per run. */
export function warnUnknownGroups(owner: string, strays: CustomProperty[], warn: (names: string) => void): void {
	if (strays.length === 0 || warnedOwners.has(owner)) return;
	warnedOwners.add(owner);
	warn(strays.map((property) => property.name).join(', '));
}

// Expanded groups by owner and group id, shared by every editor of the run.
const expanded = new Set<string>();
const groupKey = (owner: string, id: string) => JSON.stringify([owner, id]);

export const groupExpansion = {
	has: (owner: string, id: string) => expanded.has(groupKey(owner, id)),
	set(owner: string, id: string, open: boolean) {
		if (open) expanded.add(groupKey(owner, id));
		else expanded.delete(groupKey(owner, id));
	}
};

/** For tests: forgets what the run remembered. */
export function resetPropertyMemory(): void {
	warnedOwners.clear();
	expanded.clear();
}

interface Option {
	label?: unknown;
	value?: unknown;
}

const optionsOf = (property: CustomProperty): Option[] =>
	(property.options ?? []).filter((option): option is Option => typeof option === 'object' && option !== null);

/** Whether the option of that label is true ("multiple", "wait", "volume"). */
export const optionSwitch = (property: CustomProperty, label: string): boolean =>
	optionsOf(property).some((option) => option.label === label && option.value === true);

/** The number of the option of that label ("min", "max", "step"), else the fallback. */
export function optionNumber(property: CustomProperty, label: string, fallback: number): number {
	const value = Number(optionsOf(property).find((option) => option.label === label)?.value);
	return Number.isFinite(value) && optionsOf(property).some((option) => option.label === label) ? value : fallback;
}

/** The choices of a single select. */
export const selectOptions = (property: CustomProperty): { label: string; value: string }[] =>
	optionsOf(property).map((option) => ({ label: String(option.label ?? option.value), value: String(option.value) }));

export interface RangeBounds {
	min: number;
	max: number;
}

const asNumber = (value: unknown): number | null => {
	if (typeof value === 'number') return Number.isFinite(value) ? value : null;
	if (typeof value !== 'string' || value.trim() === '') return null;
	const parsed = Number(value);
	return Number.isFinite(parsed) ? parsed : null;
};

/** A range as it stands after leaving a field: a bound that is no number snaps outwards, then both are clamped. */
export function commitRange(value: [unknown, unknown], { min, max }: RangeBounds): [number, number] {
	const rawLow = asNumber(value[0]) ?? min;
	const rawHigh = asNumber(value[1]) ?? max;
	const low = Math.min(Math.max(rawLow, min), rawHigh);
	const high = Math.max(Math.min(rawHigh, max), low);
	return [low, high];
}

type Voice = VoiceSelection['voice'];

/** Voice records are the same voice by id, else by model folder and voice name; texts by equality. */
export function sameVoice(a: Voice, b: Voice): boolean {
	if (typeof a === 'string' || typeof b === 'string') return a === b;
	if (a.id !== undefined || b.id !== undefined) return a.id === b.id;
	return (
		a.model_directory !== undefined &&
		a.model_directory === b.model_directory &&
		a.voice_name !== undefined &&
		a.voice_name === b.voice_name
	);
}

/** Appends the picked voices a multiple list does not hold yet. */
export function addVoices(list: VoiceSelection[], picked: VoiceSelection[]): VoiceSelection[] {
	const next = [...list];
	for (const entry of picked)
		if (!next.some((known) => known.provider === entry.provider && sameVoice(known.voice, entry.voice)))
			next.push(entry);
	return next;
}

/** The chip text of a voice. */
export function voiceLabel(voice: Voice): string {
	if (typeof voice === 'string') return voice;
	const record = voice as CoreRecord;
	if (typeof record.name === 'string' && record.name) return record.name;
	return `${String(record.model_directory ?? '')}/${String(record.voice_name ?? '')}`;
}

/** The chosen voices by provider, in the order providers first appear. */
export function voicesByProvider(list: VoiceSelection[]): [string, VoiceSelection[]][] {
	const groups = new Map<string, VoiceSelection[]>();
	for (const entry of list) groups.set(entry.provider, [...(groups.get(entry.provider) ?? []), entry]);
	return [...groups];
}

/** How many chips a voice group shows while folded. */
export const VOICE_CHIPS_FOLDED = 6;

/** The text-to-speech providers a voice property offers: those needing a key only once their key is set. */
export function voiceProviders(
	providers: string[],
	secretOf: Readonly<Record<string, string>>,
	has: (name: string) => boolean
): string[] {
	return providers.filter((id) => !secretOf[id] || has(secretOf[id]));
}
