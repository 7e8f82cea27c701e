// Bundles kit-page/entry.ts into one classic script that a test page can load with addScriptTag.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const ui = resolve(here, '../../..');

export async function buildKitPage() {
	const { build } = await import('vite');
	const { svelte, vitePreprocess } = await import('@sveltejs/vite-plugin-svelte');
	const { compile } = await import(join(ui, 'scripts/compile-messages.mjs'));
	const { productDefines } = await import(join(ui, 'scripts/product.mjs'));
	compile({ quiet: true });
	const outDir = mkdtempSync(join(tmpdir(), 'kit-page-'));
	try {
		await build({
			configFile: false,
			root: ui,
			logLevel: 'error',
			define: productDefines(),
			// Component styles go into the script, as the page loads nothing else.
			plugins: [svelte({ preprocess: vitePreprocess(), configFile: false, compilerOptions: { css: 'injected' } })],
			resolve: {
				conditions: ['browser'],
				alias: [
					{ find: '$env/dynamic/public', replacement: join(here, 'env.ts') },
					{ find: /^\$app\/(navigation|state|environment)$/, replacement: join(here, 'app-stub.ts') },
					{ find: /^\$lib\//, replacement: join(ui, 'lib') + '/' },
					{ find: /^\$lib$/, replacement: join(ui, 'lib') }
				]
			},
			build: {
				outDir,
				emptyOutDir: true,
				minify: false,
				lib: { entry: join(here, 'entry.ts'), formats: ['iife'], name: 'kitPage', fileName: () => 'kit.js' }
			}
		});
		return readFileSync(join(outDir, 'kit.js'), 'utf8');
	} finally {
		rmSync(outDir, { recursive: true, force: true });
	}
}
