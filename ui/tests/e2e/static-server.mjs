// A stand-in for the application's asset server: the same lookup (exact file, then ".html", then
// "/index.html" inside a folder, then "/index.html") and "no-store" on every file, over loopback only.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, resolve, sep } from 'node:path';

const TYPES = {
	'.html': 'text/html',
	'.js': 'text/javascript',
	'.css': 'text/css',
	'.json': 'application/json',
	'.svg': 'image/svg+xml',
	'.png': 'image/png',
	'.ico': 'image/vnd.microsoft.icon',
	'.woff2': 'font/woff2',
	'.xml': 'text/xml',
	'.webmanifest': 'application/manifest+json'
};

async function isFile(path) {
	try {
		return (await stat(path)).isFile();
	} catch {
		return false;
	}
}

function decode(path) {
	try {
		return decodeURIComponent(path);
	} catch {
		return path;
	}
}

export async function lookup(root, requestPath) {
	let path = requestPath.split('?')[0] || '/';
	if (path.endsWith('/')) path = path.slice(0, -1);
	const name = decode(path).slice(1) || 'index.html';
	for (const candidate of [name, `${name}.html`, `${name}/index.html`, 'index.html']) {
		const file = resolve(root, candidate);
		// The build folder is the whole site: nothing outside it is ever answered.
		if (file !== root && !file.startsWith(root + sep)) continue;
		if (await isFile(file)) return file;
	}
	return null;
}

/** Serves the folder on 127.0.0.1 at a free port; resolves with {url, close}. */
export function serveStatic(folder) {
	const root = resolve(folder);
	const server = createServer(async (req, res) => {
		const file = await lookup(root, req.url ?? '/');
		if (!file) {
			res.writeHead(404, { 'Content-Type': 'text/plain; charset=UTF-8' }).end('Not Found');
			return;
		}
		const body = await readFile(file);
		res.writeHead(200, {
			'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
			'Cache-Control': 'no-store'
		});
		res.end(body);
	});
	return new Promise((ok, fail) => {
		server.once('error', fail);
		server.listen(0, '127.0.0.1', () => {
			const { port } = server.address();
			ok({ url: `http://127.0.0.1:${port}`, close: () => new Promise((done) => server.close(done)) });
		});
	});
}
