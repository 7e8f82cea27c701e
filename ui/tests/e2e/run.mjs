#!/usr/bin/env node
// Runs the browser specs against the built UI.
//
//   node tests/e2e/run.mjs [--build] [--base-url=URL] [--server-cmd="CMD"] [spec names...]
//
// Without --base-url the built UI (ui/build) is served by a small loopback server with the asset server's
// lookup. --base-url points the specs at a server that is already running (e.g. the application's asset
// server); with --server-cmd that command is started first (through the shell, from the ui folder), waited
// for until the base URL answers and stopped afterwards. --build runs "npm run build" first. Environment:
// E2E_BASE_URL and E2E_SERVER_CMD stand for the two options; CHROMIUM_PATH overrides /usr/bin/chromium.
import { spawn } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveStatic } from './static-server.mjs';
import { serveBuild, startCore } from './core-harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const ui = resolve(here, '../..');

const options = { build: false, baseUrl: process.env.E2E_BASE_URL, serverCmd: process.env.E2E_SERVER_CMD, only: [] };
for (const arg of process.argv.slice(2)) {
	if (arg === '--build') options.build = true;
	else if (arg.startsWith('--base-url=')) options.baseUrl = arg.slice('--base-url='.length);
	else if (arg.startsWith('--server-cmd=')) options.serverCmd = arg.slice('--server-cmd='.length);
	else if (arg.startsWith('--')) fail(`unknown option ${arg}`);
	else options.only.push(arg);
}

function fail(message) {
	console.error(`e2e: ${message}`);
	process.exit(2);
}

function run(command, args, extra = {}) {
	return new Promise((done) => {
		const child = spawn(command, args, { cwd: ui, stdio: 'inherit', ...extra });
		child.on('exit', (code, signal) => done(code ?? (signal ? 1 : 0)));
	});
}

async function waitFor(url, ms = 30_000) {
	const until = Date.now() + ms;
	while (Date.now() < until) {
		try {
			await fetch(url);
			return;
		} catch {
			await new Promise((r) => setTimeout(r, 200));
		}
	}
	fail(`${url} did not answer within ${ms} ms`);
}

if (options.serverCmd && !options.baseUrl) fail('--server-cmd needs --base-url');

if (options.build && (await run('npm', ['run', 'build', '--silent'])) !== 0) fail('the UI build failed');

let stop = async () => {};
let baseUrl = options.baseUrl;
if (options.serverCmd) {
	const server = spawn(options.serverCmd, { cwd: ui, shell: true, stdio: 'inherit', detached: true });
	stop = async () => {
		try {
			process.kill(-server.pid, 'SIGTERM');
		} catch {
			// already gone
		}
	};
	await waitFor(baseUrl);
} else if (!baseUrl) {
	const build = join(ui, 'build');
	if (!existsSync(join(build, 'index.html'))) fail('ui/build is missing: run "npm run build" or pass --build');
	const server = await serveStatic(build);
	baseUrl = server.url;
	stop = server.close;
}

const specs = readdirSync(here)
	.filter((f) => f.endsWith('.spec.mjs'))
	.filter((f) => options.only.length === 0 || options.only.some((o) => f.includes(o)))
	.sort()
	.map((f) => join(here, f));
if (specs.length === 0) fail('no spec matches');

// The app's routes need a ready core on its fixed port: the specs share one, except those named "core-*", which
// start cores of their own and so run afterwards, alone. Served from another loopback address, the shared specs'
// pages are a client that is not the master client, so the app's pages show without anybody signing in.
const ownCores = specs.filter((f) => basename(f).startsWith('core-'));
const shared = specs.filter((f) => !ownCores.includes(f));
let code = 0;
if (shared.length) {
	const site = options.baseUrl ? { url: baseUrl, close: async () => {} } : await serveBuild('127.0.0.2');
	const core = await startCore({
		bind: new URL(site.url).hostname === '127.0.0.2' ? '127.0.0.2' : '127.0.0.1',
		allowOrigins: [new URL(site.url).origin],
		args: ['--timeline=ready']
	});
	code = await run(process.execPath, ['--test', ...shared], { env: { ...process.env, E2E_BASE_URL: site.url } });
	await core.stop();
	await site.close();
}
if (ownCores.length) {
	const env = { env: { ...process.env, E2E_BASE_URL: baseUrl } };
	code = (await run(process.execPath, ['--test', '--test-concurrency=1', ...ownCores], env)) || code;
}
await stop();
process.exit(code);
