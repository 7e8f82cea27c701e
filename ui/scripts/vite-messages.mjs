// Vite plugin: compiles the catalogue before anything imports it, recompiles when a locale file changes in dev,
// and fails a production build on any catalogue problem.
import { join } from 'node:path';
import { compile } from './compile-messages.mjs';
import { catalogueProblems, messagesDir } from './catalogue.mjs';

export function messagesPlugin() {
	compile({ quiet: true });
	let building = false;
	return {
		name: 'corvane-messages',
		configResolved(config) {
			building = config.command === 'build' && !process.env.VITEST;
		},
		buildStart() {
			const { fallbacks } = compile({ quiet: true });
			if (!building) return;
			const problems = catalogueProblems();
			if (problems.length) this.error(`message catalogue:\n${problems.join('\n')}\n(node scripts/check-messages.mjs)`);
			if (fallbacks.length) this.error(`${fallbacks.length} message texts missing`);
		},
		configureServer(server) {
			server.watcher.add(join(messagesDir, '*.json'));
			server.watcher.on('change', (file) => {
				if (file.startsWith(messagesDir) && file.endsWith('.json')) compile();
			});
		}
	};
}
