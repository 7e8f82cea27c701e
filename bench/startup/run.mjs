#!/usr/bin/env node
// Start-up time and idle memory of the application, each against a baseline; run by hand:
//
//   node bench/startup/run.mjs [rounds] [--timeline=ready] [--sweep]
//
// Needs the build (CorvaneIX, the stand-in core, bench_bare_webview, ui/build) and ports 5173 and 49111 free.
// Without DISPLAY it starts an Xvfb display of its own.
//  1. Launch to "client_ready": from starting CorvaneIX until the core it started has received "client_ready"
//     (its journal), against starting a bare WebKitGTK window until its static page asks the same kind of
//     loopback server for a beacon. With --timeline=ready the stand-in core is ready at once and the start is a
//     returning user's (the first run answered before), and the time is broken down: launch to the start page's
//     first paint, the core's spawn to the first "ready" it answered, that answer to "client_ready".
//  2. Idle memory with the configuration page open: the proportional set size of CorvaneIX and its web
//     processes (the core not counted), against Debian's chromium in --app mode showing the same UI, and the
//     floor: the bare window with the application's web view settings on the same UI. --sweep also measures
//     the bare window with WebKit's defaults and with each setting alone.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { drivenWindow, end, ensureDisplay, home, sleep, until } from '../window.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const bin = join(root, 'build/default/bin');
const args = process.argv.slice(2);
const rounds = Number(args.find((a) => /^\d+$/.test(a)) ?? 5);
const readyTimeline = args.includes('--timeline=ready');
const sweep = args.includes('--sweep');
const CORE = 'http://127.0.0.1:49111';
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const require = createRequire(join(root, 'ui/package.json'));
const { chromium } = require('playwright-core');

const xvfb = await ensureDisplay();

async function journalHas(test) {
	try {
		const entries = await (await fetch(CORE + '/__standin/journal')).json();
		return entries.some(test);
	} catch {
		return false;
	}
}

async function stopCore() {
	await fetch(CORE + '/shutdown', { method: 'POST' }).catch(() => {});
	await until(async () => !(await fetch(CORE + '/ping').then(() => true, () => false)), 20_000, 100);
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };

/** The built UI on a loopback port, with /index.html for unknown paths, and a beacon page for the baseline. */
function serve(onBeacon) {
	const build = join(root, 'ui/build');
	const server = createServer((req, res) => {
		const path = (req.url ?? '/').split('?')[0];
		if (path === '/__beacon') {
			onBeacon();
			return res.writeHead(204).end();
		}
		if (path === '/__bare.html') {
			res.writeHead(200, { 'Content-Type': 'text/html' });
			return res.end('<!doctype html><title>bare</title><script>fetch("/__beacon")</script>');
		}
		if (path === '/__seed.html') {
			// The spoken language stored as a first run stores it, then the UI.
			res.writeHead(200, { 'Content-Type': 'text/html' });
			return res.end(
				'<!doctype html><script>localStorage.setItem("corvane-ix.spokenLanguage","en");location.replace("/")</script>'
			);
		}
		let file = join(build, decodeURIComponent(path));
		try {
			if (!file.startsWith(build) || !readdirSync(dirname(file)).includes(file.split('/').pop())) throw 0;
			res.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' });
			return res.end(readFileSync(file));
		} catch {
			file = join(build, 'index.html');
			res.writeHead(200, { 'Content-Type': 'text/html', 'Cache-Control': 'no-store' });
			return res.end(readFileSync(file));
		}
	});
	return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok({ port: server.address().port, server })));
}

/** Proportional set size in KiB of a process and its descendants, leaving out the subtrees of `skip` names. */
function pss(rootPid, skip = []) {
	const parent = new Map();
	const name = new Map();
	for (const entry of readdirSync('/proc')) {
		if (!/^\d+$/.test(entry)) continue;
		try {
			const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
			const close = stat.lastIndexOf(')');
			name.set(Number(entry), stat.slice(stat.indexOf('(') + 1, close));
			parent.set(Number(entry), Number(stat.slice(close + 2).split(' ')[1]));
		} catch {
			// gone meanwhile
		}
	}
	const inTree = (pid) => {
		for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
			if (skip.some((s) => name.get(p)?.startsWith(s))) return false;
			if (p === rootPid) return true;
		}
		return false;
	};
	let total = 0;
	for (const pid of parent.keys()) {
		if (!inTree(pid)) continue;
		try {
			const match = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
			total += match ? Number(match[1]) : 0;
		} catch {
			// gone or not readable
		}
	}
	return total;
}


/** The process ids below `parent` whose name is `name`. */
function childrenNamed(parent, name) {
	const found = [];
	for (const entry of readdirSync('/proc')) {
		if (!/^\d+$/.test(entry)) continue;
		try {
			const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
			const close = stat.lastIndexOf(')');
			const fields = stat.slice(close + 2).split(' ');
			if (stat.slice(stat.indexOf('(') + 1, close) === name && Number(fields[1]) === parent && fields[0] !== 'Z')
				found.push(Number(entry));
		} catch {
			// gone meanwhile
		}
	}
	return found;
}

/** When a process started, in wall-clock milliseconds (to the kernel's tick, 10 ms). */
function startedAt(pid) {
	const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
	const ticks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
	const uptime = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
	return Date.now() - (uptime - ticks / 100) * 1000;
}

/** CorvaneIX driven through WebKitWebDriver; closing it stops the core it started too. */
function drivenApp(env) {
	const window = drivenWindow(join(bin, 'CorvaneIX'), env);
	return {
		...window,
		async close() {
			await window.close();
			await stopCore().catch(() => {});
		}
	};
}

/** The first run answered in the window, which stores the spoken language in the home's site data. */
async function answerFirstRun(env) {
	const first = drivenApp(env);
	await first.connect();
	await until(async () => (await first.run("return document.querySelector('[data-first-run]') !== null;")) === true, 40_000, 100);
	await first.run(
		`Array.from(document.querySelectorAll('[data-first-run] button')).find(b => b.textContent.trim() === 'Continue').click();`
	);
	await until(async () => (await first.run('return location.pathname;')) === '/configs/General', 20_000, 100);
	await first.close();
}

const fixture = join(mkdtempSync(join(tmpdir(), 'corvane-bench-')), 'fixture.json');
writeFileSync(fixture, JSON.stringify({ settings: { star_citizen: { plays: false } } }));
const ms = (v) => `${v.toFixed(0)} ms`;
const mib = (v) => `${(v / 1024).toFixed(1)} MiB`;
const list = (values) => `[${values.map((v) => v.toFixed(0)).join(', ')}]`;
const report = [];

// 1. Launch to "client_ready", with the stand-in's own readiness walk.
const appTimes = [];
for (let i = 0; i < rounds; i++) {
	const h = home();
	const started = performance.now();
	const app = spawn(join(bin, 'CorvaneIX'), [], { env: h.env(), stdio: 'ignore' });
	await until(() => journalHas((e) => e.ws_in && e.op === 'client_ready'));
	appTimes.push(performance.now() - started);
	await end(app);
	await stopCore();
	rmSync(h.dir, { recursive: true, force: true });
}

let beacon = () => {};
const site = await serve(() => beacon());
const bareTimes = [];
for (let i = 0; i < rounds; i++) {
	const h = home();
	const seen = new Promise((done) => (beacon = done));
	const started = performance.now();
	const bare = spawn(join(bin, 'bench_bare_webview'), ['--app-tuning', `http://127.0.0.1:${site.port}/__bare.html`], {
		env: h.env(),
		stdio: 'ignore'
	});
	await seen;
	bareTimes.push(performance.now() - started);
	await end(bare);
	rmSync(h.dir, { recursive: true, force: true });
}
const bare = median(bareTimes);
report.push(`launch to client_ready (median of ${rounds}): ${ms(median(appTimes))}  ${list(appTimes)}`);
report.push(`bare WebKitGTK window to its page's beacon:  ${ms(bare)}  ${list(bareTimes)}`);

// 1b. An instantly ready core and a returning user: where the start-up goes.
let readyRatio = null;
if (readyTimeline) {
	const h = home();
	const env = h.env({ STANDIN_CORE_FIXTURE: fixture, STANDIN_CORE_TIMELINE: 'ready' });
	await answerFirstRun(env);
	const phases = { paint: [], spawnToReady: [], readyToClient: [], total: [] };
	for (let i = 0; i < rounds; i++) {
		const run = drivenApp(env);
		await until(() => journalHas((e) => e.ws_in && e.op === 'client_ready'));
		const journal = await (await fetch(CORE + '/__standin/journal')).json();
		const firstReady = journal.find((e) => e.op === 'ping').at_ms;
		const clientReady = journal.find((e) => e.ws_in && e.op === 'client_ready').at_ms;
		const [core] = childrenNamed(run.app.pid, 'CorvaneIxCore');
		const spawned = startedAt(core);
		await run.connect();
		const painted = await run.run(`const p = performance.getEntriesByName('first-contentful-paint')[0]
			?? performance.getEntriesByName('first-paint')[0];
			return p ? performance.timeOrigin + p.startTime : null;`);
		await run.close();
		if (painted !== null) phases.paint.push(painted - run.started);
		phases.spawnToReady.push(firstReady - spawned);
		phases.readyToClient.push(clientReady - firstReady);
		phases.total.push(clientReady - run.started);
	}
	rmSync(h.dir, { recursive: true, force: true });
	const budget = 1.1 * (bare + 500);
	readyRatio = median(phases.total) / (bare + 500);
	report.push(`with an instantly ready core (--timeline=ready), a returning user, median of ${rounds}:`);
	report.push(
		`  launch to first paint of the start page:   ${phases.paint.length ? ms(median(phases.paint)) : 'n/a'}  ${list(phases.paint)}  (bare window to its page: ${ms(bare)})`
	);
	report.push(`  core spawn to the first "ready" answered:  ${ms(median(phases.spawnToReady))}  ${list(phases.spawnToReady)}`);
	report.push(`  "ready" answered to client_ready:          ${ms(median(phases.readyToClient))}  ${list(phases.readyToClient)}`);
	report.push(
		`  launch to client_ready:                    ${ms(median(phases.total))}  ${list(phases.total)}  (target <= 1.1 x (bare window + 500 ms) = ${ms(budget)})`
	);
}

// 2. Idle memory with the configuration page open. Each first gets the spoken language stored, so the start page
// goes straight on to the configuration.
const IDLE_MS = 8000;
const configurationOpen = () => journalHas((e) => e.op === 'getDefaultsConfig');

const appMemory = await (async () => {
	const h = home();
	const env = h.env({ STANDIN_CORE_FIXTURE: fixture });
	await answerFirstRun(env);
	// Second start, as a user would: straight to the configuration page.
	const app = spawn(join(bin, 'CorvaneIX'), [], { env, stdio: 'ignore' });
	await until(configurationOpen, 40_000, 100);
	await sleep(IDLE_MS);
	const kib = pss(app.pid, ['CorvaneIxCore']);
	await end(app);
	await stopCore().catch(() => {});
	rmSync(h.dir, { recursive: true, force: true });
	return kib;
})();

/** Runs `measure` beside a stand-in core that lets the static site's pages in. */
async function withSiteCore(measure) {
	const core = spawn(join(bin, 'binaries/CorvaneIxCore'), [
		'--sidecar',
		'--host',
		'127.0.0.1',
		'--port',
		'49111',
		`--fixture=${fixture}`,
		'--test-control',
		`--allow-origins=http://127.0.0.1:${site.port}`
	], { stdio: 'ignore' });
	await until(() => fetch(CORE + '/ping').then(() => true, () => false), 10_000, 50);
	try {
		return await measure();
	} finally {
		await end(core);
	}
}

/** The bare window with `flags` showing the UI's configuration page, idle. */
const bareMemory = (flags) =>
	withSiteCore(async () => {
		const h = home();
		const window = spawn(join(bin, 'bench_bare_webview'), [...flags, `http://127.0.0.1:${site.port}/__seed.html`], {
			env: h.env(),
			stdio: 'ignore'
		});
		await until(configurationOpen, 40_000, 100);
		await sleep(IDLE_MS);
		const kib = pss(window.pid);
		await end(window);
		rmSync(h.dir, { recursive: true, force: true });
		return kib;
	});

const chromiumMemory = await withSiteCore(async () => {
	const profile = mkdtempSync(join(tmpdir(), 'corvane-bench-chromium-'));
	const url = `http://127.0.0.1:${site.port}/`;
	// Store the spoken language the way the application's first run did.
	const seed = await chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', headless: true });
	const page = await seed.newPage();
	await page.goto(url + '__bare.html');
	await page.evaluate(() => localStorage.setItem('corvane-ix.spokenLanguage', 'en'));
	await seed.close();
	await fetch(CORE + '/__standin/reset', { method: 'POST' });
	const browser = spawn(
		'/usr/bin/chromium',
		[
			`--app=${url}`,
			`--user-data-dir=${profile}`,
			'--disable-gpu',
			'--disable-quic',
			'--no-first-run',
			'--disable-background-networking',
			'--disable-component-update',
			'--disable-sync',
			'--window-size=1400,1024',
			// Chromium refuses its sandbox to root, which a build container often is.
			...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])
		],
		{ stdio: 'ignore' }
	);
	await until(configurationOpen, 40_000, 100);
	await sleep(IDLE_MS);
	const kib = pss(browser.pid);
	await end(browser);
	rmSync(profile, { recursive: true, force: true });
	return kib;
});

const floorMemory = await bareMemory(['--app-tuning']);
if (sweep) {
	const settings = [
		['WebKit defaults', []],
		['cache model "document viewer"', ['--cache-model=viewer']],
		['hardware acceleration "never"', ['--acceleration=never']],
		['page cache off', ['--page-cache=0']],
		['memory limit 256 MiB', ['--memory-limit=256']],
		["the application's settings", ['--app-tuning']]
	];
	report.push('bare window on the configuration page, one setting at a time:');
	for (const [name, flags] of settings) report.push(`  ${name.padEnd(32)} ${mib(await bareMemory(flags))}`);
}

site.server.close();
rmSync(dirname(fixture), { recursive: true, force: true });
xvfb?.kill();

report.push(`idle memory, configuration page open: application ${mib(appMemory)}, chromium --app ${mib(chromiumMemory)}`);
report.push(`  floor (bare window with the application's web view settings, same UI): ${mib(floorMemory)}`);
for (const line of report) console.log(line);
// The ratios last.
console.log(`start-up ratio (application / bare window):        ${(median(appTimes) / bare).toFixed(2)}`);
if (readyRatio !== null)
	console.log(`ready start-up ratio (application / (bare + 500 ms)): ${readyRatio.toFixed(2)} (target <= 1.10)`);
console.log(`memory ratio (application / chromium):             ${(appMemory / chromiumMemory).toFixed(2)} (target <= 0.60)`);
console.log(`memory floor ratio (bare window / chromium):       ${(floorMemory / chromiumMemory).toFixed(2)}`);
