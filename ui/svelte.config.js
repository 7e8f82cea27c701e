import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

/** @type {import('@sveltejs/kit').Config} */
const config = {
	preprocess: vitePreprocess(),
	kit: {
		adapter: adapter({ pages: 'build', assets: 'build', fallback: 'index.html', strict: false }),
		// Root-absolute asset paths: a full load of a deep path that was not prerendered must still find /_app/.
		paths: { relative: false },
		files: {
			appTemplate: 'app.html',
			routes: 'routes',
			lib: 'lib',
			assets: 'static',
			hooks: { client: 'hooks.client', server: 'hooks.server', universal: 'hooks' },
			params: 'params'
		},

		// A shell for every path the build visits; any other path is answered with the fallback index.html.
		prerender: {
			entries: [
				'*',
				'/configs/General',
				'/configs/Star Citizen',
				'/configs/General/edit/Clippy',
				'/configs/Star Citizen/edit/ATC',
				'/configs/Star Citizen/edit/Computer'
			]
		}
	}
};

export default config;
