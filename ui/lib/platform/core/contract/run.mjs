// Contract test of the core client against the stand-in core: starts the stand-in on a free loopback
// port, waits for "ready", then runs the contract checks through the real client.
//   node lib/platform/core/contract/run.mjs   (from ui/; STANDIN_CORE_BIN overrides the binary)
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const SKIP = 77;
const uiDir = resolve(dirname(fileURLToPath(import.meta.url)), '../../../..');
const bin = resolve(uiDir, process.env.STANDIN_CORE_BIN ?? '../build/default/bin/binaries/CorvaneIxCore');
const vitest = resolve(uiDir, 'node_modules/vitest/vitest.mjs');

if (!existsSync(bin)) {
	console.error(`stand-in core not found at ${bin}`);
	process.exit(SKIP);
}
if (!existsSync(vitest)) {
	console.error('ui/node_modules is missing: run npm ci in ui/');
	process.exit(SKIP);
}

function startCore() {
	const child = spawn(
		bin,
		[
			'--sidecar',
			'--host',
			'127.0.0.1',
			'--port',
			'0',
			'--timeline=ready',
			'--test-control',
			'--preview-ms=20',
			'--chat-delay-ms=0',
			'--audio=off'
		],
		{ stdio: ['ignore', 'pipe', 'inherit'] }
	);
	const port = new Promise((resolvePort, reject) => {
		let buffered = '';
		child.stdout.on('data', (chunk) => {
			buffered += chunk;
			const match = /STANDIN_CORE_PORT=(\d+)/.exec(buffered);
			if (match) resolvePort(Number(match[1]));
			if (buffered.length > 1 << 16) buffered = buffered.slice(-256);
		});
		child.on('exit', (code) => reject(new Error(`stand-in core exited early with ${code}`)));
	});
	return { child, port };
}

async function waitReady(base) {
	const deadline = Date.now() + 20000;
	while (Date.now() < deadline) {
		try {
			const answer = await (await fetch(`${base}/ping`)).json();
			if (answer?.state === 'ready') return;
		} catch {
			// not listening yet
		}
		await new Promise((r) => setTimeout(r, 100));
	}
	throw new Error('stand-in core did not become ready');
}

const { child, port } = startCore();
let code = 1;
try {
	const base = `http://127.0.0.1:${await port}`;
	await waitReady(base);
	const run = spawn(process.execPath, [vitest, 'run', '--config', 'lib/platform/core/contract/vitest.config.ts'], {
		cwd: uiDir,
		stdio: 'inherit',
		env: { ...process.env, CORE_CONTRACT_BASE: base, STANDIN_CORE_BIN: bin }
	});
	code = await new Promise((r) => run.on('exit', (c) => r(c ?? 1)));
} catch (error) {
	console.error(error instanceof Error ? error.message : error);
} finally {
	child.kill('SIGTERM');
}
process.exit(code);
