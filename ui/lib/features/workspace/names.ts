// Names of configurations (channels) and Corvanes: what the user may type and how a name is shown small.
import { m } from '$lib/kit/i18n';

/** A letter or digit first, then letters, digits, spaces and hyphens. */
export const NAME_PATTERN = /^[a-zA-Z0-9][a-zA-Z0-9 -]*$/;

/** Up to two letters for a name: the first letters of its first two words, else its first two characters. */
export function initials(name: string): string {
	const parts = name
		.trim()
		.split(/[\s_-]+/)
		.filter(Boolean);
	return (parts.length >= 2 ? parts[0][0] + parts[1][0] : name.trim().slice(0, 2)).toUpperCase();
}

export type NameRule = 'create' | 'rename' | 'duplicate';

export type NameCheck = { name: string } | { cancel: true } | { error: string };

const sameName = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

/**
 * Checks a typed name before any call. An empty text (or an unchanged one when renaming) cancels; a name that
 * breaks the pattern or clashes with `taken` (ignoring case) is refused. A rename may clash with the thing it
 * renames, so a change of case is allowed; creating and duplicating may clash with nothing.
 */
export function checkName(
	text: string,
	{ rule, taken, entity, current }: { rule: NameRule; taken: readonly string[]; entity: string; current?: string }
): NameCheck {
	const name = text.trim();
	if (!name || (rule === 'rename' && name === current)) return { cancel: true };
	if (!NAME_PATTERN.test(name)) return { error: m.create_config_name_validation() };
	const clashes = taken.filter((other) => !(rule === 'rename' && current !== undefined && other === current));
	if (clashes.some((other) => sameName(other, name))) return { error: m.error_already_exists({ entity, name }) };
	return { name };
}

/** A path segment made from a name. */
export const segment = (name: string) => encodeURIComponent(name);
export const configPath = (config: string) => `/configs/${segment(config)}`;
export const editorPath = (config: string, corvane: string) => `${configPath(config)}/edit/${segment(corvane)}`;
