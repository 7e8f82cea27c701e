// Vite plugin: compiles the catalogue before the build and again when a locale file changes in dev.
import { join } from 'node:path';
import { compile } from './compile-messages.mjs';
import { messagesDir } from './catalogue.mjs';

export function messagesPlugin() {
	compile({ quiet: true });
	return {
		name: 'corvane-messages',
		buildStart() {
			const { fallbacks } = compile({ quiet: true });
			if (fallbacks.length) this.warn(`${fallbacks.length} message texts missing; compiled with English (run node scripts/check-messages.mjs)`);
		},
		configureServer(server) {
			server.watcher.add(join(messagesDir, '*.json'));
			server.watcher.on('change', (file) => {
				if (file.startsWith(messagesDir) && file.endsWith('.json')) compile();
			});
		}
	};
}
