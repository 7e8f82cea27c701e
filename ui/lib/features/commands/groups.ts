// The command list's groups, hints and reordering, and the rule that keeps command names apart.
import { slug } from '$lib/kit/utils/slug';
import type { CommandCategory, CommandConfig } from '$lib/platform/core/records/configuration';

export const UNCATEGORIZED = 'uncategorized';

export interface CommandGroup {
	key: string;
	category: CommandCategory | null;
	commands: CommandConfig[];
	expanded: boolean;
	/** Whether it is shown, and with a header. */
	shown: boolean;
	header: boolean;
}

/** Groups in the categories' order with the uncategorised one last; a search expands exactly the matching ones. */
export function groupCommands(
	commands: CommandConfig[],
	categories: CommandCategory[],
	search: string,
	expansion: Record<string, boolean>
): CommandGroup[] {
	const needle = search.toLowerCase();
	const kept = needle ? commands.filter((c) => c.name.toLowerCase().includes(needle)) : commands;
	const known = new Set(categories.map((c) => c.id));
	const groups = [
		...categories.map((category) => ({
			key: category.id,
			category,
			commands: kept.filter((c) => c.category_id === category.id)
		})),
		{
			key: UNCATEGORIZED,
			category: null,
			commands: kept.filter((c) => !c.category_id || !known.has(c.category_id))
		}
	];
	const anyCategories = categories.length > 0;
	return groups.map((group) => {
		const has = group.commands.length > 0;
		const expanded = needle ? has : (expansion[group.key] ?? has);
		const shown = group.category !== null || has;
		return { ...group, expanded, shown, header: group.category !== null || (anyCategories && has) };
	});
}

/** Which box stands above a list of this many commands. */
export const countHint = (count: number): 'warning' | 'info' | null =>
	count > 55 ? 'warning' : count >= 24 ? 'info' : null;

/** Two names are one when their slugs are, so that the core's files and the AI tell them apart. */
export const nameTaken = (name: string, commands: CommandConfig[], except?: CommandConfig) => {
	const wanted = slug(name, { hyphens: 'drop' });
	return commands.some((c) => c !== except && slug(c.name, { hyphens: 'drop' }) === wanted);
};

/**
 * Moves every run of selected commands one place up (or down) within its category; a run at the end stays.
 * Answers whether anything moved; the list is changed in place.
 */
export function moveSelected(commands: CommandConfig[], selected: Set<string>, direction: 'up' | 'down'): boolean {
	const byGroup = new Map<string | null, number[]>();
	commands.forEach((command, index) => {
		const key = command.category_id ?? null;
		byGroup.set(key, [...(byGroup.get(key) ?? []), index]);
	});
	let moved = false;
	for (const positions of byGroup.values()) {
		const order = direction === 'up' ? positions : [...positions].reverse();
		for (let i = 1; i < order.length; i++) {
			const here = order[i];
			const before = order[i - 1];
			if (selected.has(commands[here].name) && !selected.has(commands[before].name)) {
				[commands[here], commands[before]] = [commands[before], commands[here]];
				moved = true;
			}
		}
	}
	return moved;
}

/** A random UUID; `crypto.randomUUID` is missing on pages served over plain http to another machine. */
export function randomId(random: (bytes: Uint8Array) => Uint8Array = (b) => crypto.getRandomValues(b)): string {
	const bytes = random(new Uint8Array(16));
	bytes[6] = (bytes[6] & 0x0f) | 0x40;
	bytes[8] = (bytes[8] & 0x3f) | 0x80;
	const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
	return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}
