import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';
import { productDefines } from '../../../../scripts/product.mjs';

// Only the contract checks; they need a running stand-in core, which run.mjs provides.
export default defineConfig({
	root: fileURLToPath(new URL('../../../..', import.meta.url)),
	define: productDefines(),
	test: {
		environment: 'node',
		include: ['lib/platform/core/contract/*.contract.ts'],
		testTimeout: 15000
	}
});
