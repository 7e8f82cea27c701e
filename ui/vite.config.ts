import { copyFileSync, mkdirSync, statSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { sveltekit } from '@sveltejs/kit/vite';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vitest/config';
import { productDefines } from './scripts/product.mjs';

// The shell declares Inter under these names; the files come from the npm package, so they are copied into the
// static folder before the build lists it rather than kept in the repository.
const FONTS: Record<string, string> = {
	'Inter-Regular.woff2': 'inter-latin-400-normal.woff2',
	'Inter-Medium.woff2': 'inter-latin-500-normal.woff2',
	'Inter-SemiBold.woff2': 'inter-latin-600-normal.woff2',
	'Inter-Bold.woff2': 'inter-latin-700-normal.woff2'
};

function copyFonts() {
	const from = fileURLToPath(new URL('./node_modules/@fontsource/inter/files/', import.meta.url));
	const to = fileURLToPath(new URL('./static/fonts/', import.meta.url));
	mkdirSync(to, { recursive: true });
	for (const [name, source] of Object.entries(FONTS)) {
		const target = to + name;
		const size = statSync(from + source).size;
		let present = -1;
		try {
			present = statSync(target).size;
		} catch {
			// not copied yet
		}
		if (present !== size) copyFileSync(from + source, target);
	}
}

copyFonts();

export default defineConfig({
	plugins: [(await import('./scripts/vite-messages.mjs')).messagesPlugin(), tailwindcss(), sveltekit()],
	define: productDefines(),
	server: { port: 5173, strictPort: true },
	test: {
		environment: 'jsdom',
		include: ['lib/**/*.spec.ts', 'routes/**/*.spec.ts', 'scripts/**/*.spec.ts', 'tests/unit/**/*.spec.ts'],
		restoreMocks: true,
		passWithNoTests: true,
		// The suite runs beside the browser and whole-application tests; a loaded machine stretches a component
		// test well past the default of five seconds without anything being wrong.
		testTimeout: 15_000,
		setupFiles: ['tests/unit/setup.ts']
	},
	resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined
});
