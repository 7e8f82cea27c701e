// Configurations for component tests, deeply reactive like the editor's own, so a section's changes show.
export function editable<T extends object>(value: T): T {
	const state = $state(value);
	return state;
}
