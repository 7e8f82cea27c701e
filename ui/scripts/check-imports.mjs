// The import rule between the UI's tiers (docs/ARCHITECTURE.md): kit ← platform ← features ← app ← routes.
// Run by itself it prints every refused import of the tree and fails; the unit tests run it too.
import { existsSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, normalize, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { sourceFiles, uiDir } from './catalogue.mjs';

/** Where a path (relative to ui/, with "/") sits: its tier and, for a feature, the feature's name. */
export function placeOf(path) {
	const parts = path.split('/');
	if (parts[0] === 'routes') return { tier: 'routes' };
	if (parts[0] !== 'lib') return { tier: 'outside' };
	if (parts[1] === 'features') return parts.length > 3 ? { tier: 'feature', feature: parts[2] } : { tier: 'lib' };
	if (['kit', 'platform', 'app'].includes(parts[1])) return { tier: parts[1] };
	return { tier: 'lib' };
}

const isFeatureIndex = (path) => /^lib\/features\/[^/]+\/index\.ts$/.test(path);

/**
 * Why `from` may not import `to` (both paths relative to ui/), or null when it may. `to` is a file of the tree or a
 * package specifier such as "$env/dynamic/public".
 */
export function refusal(from, to) {
	const source = placeOf(from);
	if (source.tier === 'outside') return null;
	if (to.startsWith('$env/')) return source.tier === 'platform' ? null : 'only the platform reads the build settings';
	if (to.startsWith('$app/')) {
		return source.tier === 'kit' || source.tier === 'platform' ? 'kit and platform know no router' : null;
	}
	if (!to.startsWith('lib/') && !to.startsWith('routes/')) return null;
	const target = placeOf(to);
	if (source.tier === 'lib') return 'a file of ui/lib belongs to a tier: kit, platform, features/<name> or app';
	if (target.tier === 'lib') return `${to} belongs to no tier`;
	if (target.tier === 'routes') return source.tier === 'routes' ? null : 'nothing imports a route';
	switch (source.tier) {
		case 'kit':
			return target.tier === 'kit' ? null : 'the kit imports only the kit';
		case 'platform':
			return target.tier === 'kit' || target.tier === 'platform'
				? null
				: 'the platform imports only the kit and itself';
		case 'feature':
			if (target.tier === 'kit' || target.tier === 'platform') return null;
			if (target.tier === 'feature') {
				if (target.feature === source.feature) return null;
				return isFeatureIndex(to) ? null : `another feature only through lib/features/${target.feature}/index.ts`;
			}
			return 'a feature imports the kit, the platform and other features, never the app';
		case 'app':
		case 'routes':
			if (target.tier === 'feature') {
				return isFeatureIndex(to) ? null : `a feature only through lib/features/${target.feature}/index.ts`;
			}
			if (source.tier === 'app' && target.tier === 'routes') return 'nothing imports a route';
			return null;
	}
	return null;
}

const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(\s*|^\s*import\s+)(['"])([^'"\n]+)\1/gm;

/** The module specifiers a source imports or re-exports (static and dynamic imports). */
export function specifiersOf(source) {
	return [...source.matchAll(SPECIFIER)].map((m) => m[2]);
}

/** The file (relative to `root`) that a specifier of `from` names, or the specifier itself for a package. */
export function resolveSpecifier(specifier, from, root = uiDir) {
	let base;
	if (specifier === '$lib' || specifier.startsWith('$lib/')) base = join('lib', specifier.slice(5));
	else if (specifier.startsWith('.')) base = normalize(join(dirname(from), specifier));
	else return specifier;
	for (const candidate of [base, `${base}.ts`, `${base}.js`, join(base, 'index.ts')]) {
		const full = join(root, candidate);
		if (existsSync(full) && statSync(full).isFile()) return candidate.split('\\').join('/');
	}
	return base.split('\\').join('/');
}

/** Every refused import under `root`'s lib/ and routes/, one line each. */
export function importProblems(root = uiDir) {
	const problems = [];
	for (const top of ['lib', 'routes']) {
		const dir = join(root, top);
		if (!existsSync(dir)) continue;
		for (const file of sourceFiles(dir, { specs: true })) {
			const from = relative(root, file).split('\\').join('/');
			for (const specifier of specifiersOf(readFileSync(file, 'utf8'))) {
				const reason = refusal(from, resolveSpecifier(specifier, from, root));
				if (reason) problems.push(`${from}: imports ${specifier}: ${reason}`);
			}
		}
	}
	return problems;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
	const problems = importProblems();
	for (const problem of problems) console.error(problem);
	process.exit(problems.length ? 1 : 0);
}
