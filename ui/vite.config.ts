import { sveltekit } from '@sveltejs/kit/vite';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vitest/config';

export default defineConfig({
	plugins: [(await import('./scripts/vite-messages.mjs')).messagesPlugin(), tailwindcss(), sveltekit()],
	server: { port: 5173, strictPort: true },
	test: {
		environment: 'jsdom',
		include: ['lib/**/*.spec.ts', 'services/**/*.spec.ts', 'routes/**/*.spec.ts', 'tests/unit/**/*.spec.ts'],
		restoreMocks: true,
		passWithNoTests: true
	},
	resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined
});
