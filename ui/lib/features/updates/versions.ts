const VERSION = /\d+(?:\.\d+){0,2}/;

function numbers(text: string | null | undefined): number[] {
	return (String(text ?? '').match(VERSION)?.[0] ?? '0').split('.').map(Number);
}

/**
 * Positive when `a` is the newer version, 0 when both are the same, negative when `a` is older. Only the first three
 * numbers count: a pre-release or build suffix and anything after the patch number are ignored.
 */
export function compareVersions(a: string | null | undefined, b: string | null | undefined): number {
	const x = numbers(a);
	const y = numbers(b);
	for (let i = 0; i < 3; i++) {
		const difference = (x[i] ?? 0) - (y[i] ?? 0);
		if (difference !== 0) return difference;
	}
	return 0;
}
