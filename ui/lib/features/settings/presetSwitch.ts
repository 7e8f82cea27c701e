/**
 * The list of switched-on preset ids after a switch: switching on moves the id to the end (the core applies
 * them in order, so the newest wins), switching off drops it.
 */
export function switchPreset(list: readonly string[] | null | undefined, id: string, on: boolean): string[] {
	const rest = (list ?? []).filter((entry) => entry !== id);
	return on ? [...rest, id] : rest;
}
