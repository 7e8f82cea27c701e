// Runs the stand-in core for the browser specs and serves the built UI on any loopback address.
// The UI looks for its core on the product's fixed port, so specs that start a core run one at a time.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
// Node 20 has no WebSocket client of its own; this one comes with jsdom.
import WebSocket from 'ws';
import { lookup } from './static-server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const CORE_PORT = 49111;
export const CORE_BINARY =
	process.env.STANDIN_CORE_BINARY ?? resolve(here, '../../../build/default/bin/binaries/CorvaneIxCore');

/** Writes a fixture patch for the stand-in and answers its path. */
export function fixtureFile(patch) {
	const dir = mkdtempSync(join(tmpdir(), 'corvane-e2e-'));
	const file = join(dir, 'fixture.json');
	writeFileSync(file, JSON.stringify(patch));
	return file;
}

/** Posts to one of the stand-in's test-control routes. */
function controlOf(base) {
	return async (path, body = {}) => {
		const response = await fetch(base + '/__standin/' + path, {
			method: 'POST',
			headers: { 'Content-Type': 'application/json' },
			body: JSON.stringify(body)
		});
		if (!response.ok) throw new Error(`${path}: ${response.status}`);
	};
}

/** Starts the stand-in on `bind`:49111 with its test routes; resolves once it listens. */
export async function startCore({ bind = '127.0.0.1', allowOrigins = [], args = [] } = {}) {
	const child = spawn(
		CORE_BINARY,
		[
			'--sidecar',
			'--host',
			bind,
			'--port',
			String(CORE_PORT),
			'--test-control',
			...(allowOrigins.length ? [`--allow-origins=${allowOrigins.join(',')}`] : []),
			...args
		],
		{ stdio: ['ignore', 'pipe', 'pipe'] }
	);
	let output = '';
	const collect = (chunk) => (output += chunk.toString());
	child.stdout.on('data', collect);
	child.stderr.on('data', collect);
	await new Promise((ready, fail) => {
		const timer = setTimeout(() => fail(new Error(`stand-in did not listen:\n${output}`)), 10_000);
		const check = () => {
			if (output.includes('STANDIN_CORE_PORT=')) {
				clearTimeout(timer);
				ready();
			}
		};
		child.stdout.on('data', check);
		child.once('exit', (code) => {
			clearTimeout(timer);
			fail(new Error(`stand-in ended with ${code}:\n${output}`));
		});
	});
	const base = `http://${bind}:${CORE_PORT}`;
	const control = controlOf(base);
	return {
		base,
		output: () => output,
		journal: async () => (await fetch(base + '/__standin/journal')).json(),
		control,
		stop: () =>
			new Promise((done) => {
				if (child.exitCode !== null) return done();
				child.once('exit', () => done());
				child.kill('SIGKILL');
			})
	};
}

/**
 * The stand-in on a free loopback port, ready at once and past its first run, for pages whose core address is
 * routed to it (`forwardCoreSocket` and a route for its HTTP address); so it can run beside specs that bind the
 * fixed port themselves.
 */
export async function startFreeStandin({ allowOrigin, args = [], fixture: patch = {} }) {
	const fixture = fixtureFile({ settings: { star_citizen: { plays: false } }, ...patch });
	const child = spawn(
		CORE_BINARY,
		[
			'--sidecar',
			'--host',
			'127.0.0.1',
			'--port',
			'0',
			'--test-control',
			`--allow-origins=${allowOrigin}`,
			'--timeline=ready',
			`--fixture=${fixture}`,
			...args
		],
		{ stdio: ['ignore', 'pipe', 'pipe'] }
	);
	let output = '';
	child.stderr.on('data', (chunk) => (output += chunk));
	const port = await new Promise((ready, fail) => {
		const timer = setTimeout(() => fail(new Error(`stand-in did not listen:\n${output}`)), 10_000);
		child.stdout.on('data', (chunk) => {
			output += chunk;
			const found = output.match(/STANDIN_CORE_PORT=(\d+)/);
			if (found) {
				clearTimeout(timer);
				ready(Number(found[1]));
			}
		});
		child.once('exit', (code) => {
			clearTimeout(timer);
			fail(new Error(`stand-in ended with ${code}:\n${output}`));
		});
	});
	const base = `http://127.0.0.1:${port}`;
	return {
		base,
		journal: async () => (await fetch(`${base}/__standin/journal`)).json(),
		control: controlOf(base),
		stop: () =>
			new Promise((done) => {
				if (child.exitCode !== null) return done();
				child.once('exit', () => done());
				child.kill('SIGKILL');
			})
	};
}

/** Passes the context's sockets to the core's fixed address (on `host`) through to `core`, as the page's `origin`. */
export async function forwardCoreSocket(context, core, origin, host = '127.0.0.1') {
	await context.routeWebSocket(`ws://${host}:${CORE_PORT}/**`, (socket) => {
		const target = core.base.replace(/^http/, 'ws') + new URL(socket.url()).pathname + new URL(socket.url()).search;
		const remote = new WebSocket(target, { headers: { Origin: origin } });
		const queued = [];
		remote.addEventListener('open', () => queued.splice(0).forEach((m) => remote.send(m)));
		remote.addEventListener('message', (event) =>
			socket.send(typeof event.data === 'string' ? event.data : Buffer.from(event.data))
		);
		remote.addEventListener('close', () => socket.close());
		socket.onMessage((message) => (remote.readyState === WebSocket.OPEN ? remote.send(message) : queued.push(message)));
		socket.onClose(() => remote.close());
	});
}

/**
 * A page of the shared site (at `origin`, on `host`) that talks to `core`: its calls and sockets to the core's fixed
 * address go there. The page asks the loopback core first; refusing it leaves the page's own host, a client that is
 * not the master.
 */
export async function routeToCore(context, core, origin, host) {
	if (host !== '127.0.0.1') await context.route(`http://127.0.0.1:${CORE_PORT}/**`, (r) => r.abort());
	const from = `http://${host}:${CORE_PORT}`;
	await context.route(`${from}/**`, async (route) => {
		try {
			await route.fulfill({
				response: await route.fetch({ url: core.base + route.request().url().slice(from.length) })
			});
		} catch {
			// the page closed while the answer was on its way
		}
	});
	await forwardCoreSocket(context, core, origin, host);
}

/** Runs the stand-in's crash on start and answers its exit code and output lines as the native side keeps them. */
export function crashOutput(code, lines = 35) {
	return new Promise((done) => {
		const child = spawn(CORE_BINARY, [
			'--sidecar',
			'--host',
			'127.0.0.1',
			'--port',
			'0',
			`--crash-on-start=${code}`,
			`--crash-lines=${lines}`
		]);
		let text = '';
		child.stdout.on('data', (chunk) => (text += chunk));
		child.stderr.on('data', (chunk) => (text += chunk));
		child.on('exit', (exit) => {
			const lines = text.split('\n').map((line) =>
				line
					.replace(/\r$/, '')
					// eslint-disable-next-line no-control-regex
					.replace(/\x1b\[[0-9;]*m/g, '')
					.trimEnd()
			);
			done({ code: exit, output: lines.filter((line) => line !== '').slice(-30) });
		});
	});
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };

/** Serves the built UI on the given loopback address at a free port. */
export function serveBuild(host) {
	const root = resolve(here, '../../build');
	const server = createServer(async (req, res) => {
		const file = await lookup(root, req.url ?? '/');
		if (!file) return res.writeHead(404).end();
		res.writeHead(200, {
			'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
			'Cache-Control': 'no-store'
		});
		res.end(readFileSync(file));
	});
	return new Promise((ok) =>
		server.listen(0, host, () =>
			ok({ url: `http://${host}:${server.address().port}`, close: () => new Promise((d) => server.close(d)) })
		)
	);
}

/** Polls until `test` holds for the journal, answering the matching entries. */
export async function waitForJournal(core, test, ms = 10_000) {
	const until = Date.now() + ms;
	for (;;) {
		const entries = await core.journal();
		const found = entries.filter(test);
		if (found.length) return found;
		if (Date.now() > until) throw new Error('journal never showed the entry:\n' + JSON.stringify(entries.slice(-20)));
		await new Promise((r) => setTimeout(r, 100));
	}
}

/** Follows a link inside the page, as the app's own links do (a new document would look for the core again). */
export const followLink = (page, href) =>
	page.evaluate((target) => {
		const link = Object.assign(document.createElement('a'), { href: target });
		document.body.append(link);
		link.click();
		link.remove();
	}, href);
