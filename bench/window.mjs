// What the benchmarks share to drive the application's window: a display, a home, WebKitWebDriver, waiting.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function until(test, ms = 60_000, every = 10) {
	const end = Date.now() + ms;
	while (Date.now() < end) {
		if (await test()) return true;
		await sleep(every);
	}
	throw new Error('timed out');
}

export function end(child) {
	return new Promise((done) => {
		if (child.exitCode !== null || child.signalCode !== null) return done();
		child.once('exit', () => done());
		child.kill('SIGTERM');
		setTimeout(() => child.kill('SIGKILL'), 5000);
	});
}

/** Without DISPLAY, an Xvfb display of its own; answers the process to end afterwards, or null. */
export async function ensureDisplay() {
	if (process.env.DISPLAY) return null;
	const display = `:${150 + Math.floor(Math.random() * 50)}`;
	const xvfb = spawn('Xvfb', [display, '-ac', '-screen', '0', '1920x1200x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
	process.env.DISPLAY = display;
	await sleep(1000);
	return xvfb;
}

/** A fresh home (its folder and an environment pointing at it), with the stand-in's test routes on. */
export function home() {
	const dir = mkdtempSync(join(tmpdir(), 'corvane-bench-'));
	// The runtime folder is private, as the desktop's is: the application keeps its single-instance socket there.
	for (const folder of ['config', 'data', 'cache']) mkdirSync(join(dir, folder));
	mkdirSync(join(dir, 'run'), { mode: 0o700 });
	return {
		dir,
		env: (extra = {}) => ({
			...process.env,
			XDG_CONFIG_HOME: join(dir, 'config'),
			XDG_DATA_HOME: join(dir, 'data'),
			XDG_CACHE_HOME: join(dir, 'cache'),
			XDG_RUNTIME_DIR: join(dir, 'run'),
			HOME: dir,
			STANDIN_CORE_TEST_CONTROL: '1',
			...extra
		})
	};
}

/** The application with automation and a WebKitWebDriver beside it; `connect` opens the session when wanted. */
export function drivenWindow(executable, env) {
	const driverPort = 40000 + Math.floor(Math.random() * 10000);
	const inspector = driverPort + 1;
	const started = Date.now();
	const app = spawn(executable, ['--automation'], {
		env: { ...env, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}` },
		stdio: 'ignore'
	});
	const driver = spawn('/usr/bin/WebKitWebDriver', [`--port=${driverPort}`, `--target=127.0.0.1:${inspector}`], {
		stdio: 'ignore'
	});
	const wd = (method, path, body) =>
		fetch(`http://127.0.0.1:${driverPort}${path}`, {
			method,
			headers: { 'Content-Type': 'application/json' },
			body: body ? JSON.stringify(body) : undefined
		}).then((r) => r.json());
	let session = null;
	return {
		app,
		started,
		connect: () =>
			until(
				async () => {
					const answer = await wd('POST', '/session', {
						capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': {} } }
					}).catch(() => null);
					session = answer?.value?.sessionId ?? null;
					return session !== null;
				},
				30_000,
				200
			),
		run: (script) => wd('POST', `/session/${session}/execute/sync`, { script, args: [] }).then((r) => r.value),
		async close() {
			if (session) await wd('DELETE', `/session/${session}/window`).catch(() => {});
			await until(async () => app.exitCode !== null, 40_000, 100).catch(() => end(app));
			await end(app);
			await end(driver);
		}
	};
}

/**
 * Signs the started window in through the local fakes on the build's addresses, as the whole-application tests do:
 * the fakes start, a desktop browser for the home only notes what it is asked to open, the login's address is
 * followed to its callback, and a later start hands that to the window. Answers the fakes' process, to end later.
 */
export async function signIn(window, { root, executable, home: h, env }) {
	const fakes = spawn(process.execPath, [join(root, 'fakes/start.mjs'), '--terms-accepted'], {
		stdio: ['ignore', 'pipe', 'ignore']
	});
	let output = '';
	fakes.stdout.on('data', (chunk) => (output += chunk));
	await until(() => output.includes('web API:'), 15_000, 50);
	await fetch('http://127.0.0.1:54322/__fake/features', {
		method: 'POST',
		headers: { 'Content-Type': 'application/json' },
		body: JSON.stringify({ show_videos: true, show_tour_guide: false })
	});
	const opened = join(h.dir, 'opened.txt');
	const browser = join(h.dir, 'browser.sh');
	writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o700 });
	mkdirSync(join(h.dir, 'data/applications'), { recursive: true });
	writeFileSync(
		join(h.dir, 'data/applications/test-browser.desktop'),
		`[Desktop Entry]\nType=Application\nName=Test browser\nExec=${browser} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`
	);
	writeFileSync(
		join(h.dir, 'config/mimeapps.list'),
		'[Default Applications]\nx-scheme-handler/http=test-browser.desktop;\nx-scheme-handler/https=test-browser.desktop;\n'
	);
	const holds = (css) => async () =>
		(await window.run(`return document.querySelector('${css}') !== null;`).catch(() => false)) === true;
	await until(holds('[data-first-run]'));
	await window.run(
		`Array.from(document.querySelectorAll('[data-first-run] button')).find(b => b.textContent.trim() === 'Continue').click();`
	);
	await until(holds('[data-screen="login"]'));
	await window.run(`document.querySelector('[data-provider="google"]').click();`);
	await until(() => existsSync(opened), 15_000, 100);
	const authorize = readFileSync(opened, 'utf8').trim();
	const callback = (await fetch(authorize, { redirect: 'manual' })).headers.get('location');
	const later = spawn(executable, [callback], { env, stdio: 'ignore' });
	await new Promise((done) => later.once('exit', done));
	return fakes;
}
