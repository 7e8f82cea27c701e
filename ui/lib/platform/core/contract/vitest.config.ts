import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// Only the contract checks; they need a running stand-in core, which run.mjs provides.
export default defineConfig({
	root: fileURLToPath(new URL('../../../..', import.meta.url)),
	test: {
		environment: 'node',
		include: ['lib/platform/core/contract/*.contract.ts'],
		testTimeout: 15000
	}
});
