/** Entries of `next` not in `prev`, and entries of `prev` not in `next`, each in list order. */
export function listDiff(prev: readonly string[], next: readonly string[]): { added: string[]; removed: string[] } {
	const before = new Set(prev);
	const after = new Set(next);
	return { added: next.filter((v) => !before.has(v)), removed: prev.filter((v) => !after.has(v)) };
}
