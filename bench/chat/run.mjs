#!/usr/bin/env node
// The chat under bursts of whole lines from the core; run by hand (needs the build: ui/build and the stand-in
// core; Debian's chromium; port 49111 free on 127.0.0.2, and for the window 5173 and 49111 on 127.0.0.1):
//
//   node bench/chat/run.mjs [rounds] [--no-window]
//
// The stand-in pushes log lines stamped with the wall-clock time of their push; a probe in the page (a
// MutationObserver, then the end of the next frame) notes when each reached the screen. The lines mix answers
// with code, token counts and timings, badges and user lines, one in ten carrying two 150 KB images.
//  1. Push to paint, median over 10 spaced lines arriving while the chat holds 0, 480 and 590 lines (the last past
//     the 500 kept): wanted at most 1.5 for 490 (and 600) against 10.
//  2. 100 lines 20 ms apart: from the first push until the last is painted, against the push span (<= 1.1).
//  3. Scrolling through 500 lines: the 95th percentile of the frame intervals, against the same over a static
//     copy of the chat's elements (<= 1.25).
// Runs in Debian's chromium, then in the application's window when WebKitWebDriver is there (the window starts
// its own stand-in core, with its test routes on, and is signed in through the local fakes on ports 54321-54323).
import { existsSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { drivenWindow, ensureDisplay, home, signIn, sleep, until } from '../window.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(join(root, 'ui/package.json'));
const { chromium } = require('playwright-core');
const { fixtureFile, serveBuild, startCore } = await import(join(root, 'ui/tests/e2e/core-harness.mjs'));
const args = process.argv.slice(2);
const rounds = Number(args.find((a) => /^\d+$/.test(a)) ?? 3);
const withWindow = !args.includes('--no-window') && existsSync('/usr/bin/WebKitWebDriver');
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const STAMP = '@@PUSH@@';
const fixture = fixtureFile({ settings: { star_citizen: { plays: false } } });

// The probe, as a script body both drivers run (WebDriver runs only synchronous scripts, so waits are polled).
const PROBE = `
if (window.__bench) return true;
const pattern = /§b:(\\d+):(\\d+):([\\d.]+)§/g;
const now = () => performance.timeOrigin + performance.now();
const painted = new Map();
new MutationObserver((records) => {
	const seen = [];
	for (const record of records)
		for (const node of record.addedNodes) {
			if (node.nodeType !== 1) continue;
			for (const m of node.textContent.matchAll(pattern)) {
				const key = m[1] + ':' + m[2];
				if (!painted.has(key)) {
					painted.set(key, null);
					seen.push([key, Number(m[3])]);
				}
			}
		}
	if (!seen.length) return;
	requestAnimationFrame(() => {
		const after = new MessageChannel();
		after.port1.onmessage = () => {
			const t = now();
			for (const [key, pushed] of seen) painted.set(key, { pushed, painted: t });
		};
		after.port2.postMessage(null);
	});
}).observe(document.body, { childList: true, subtree: true });
window.__bench = { painted };
return true;`;

/** [index, pushed, painted] of the run's lines painted so far. */
const paintedOf = (run) => `return [...window.__bench.painted]
	.filter(([key, v]) => v && key.startsWith('${run}:'))
	.map(([key, v]) => [Number(key.split(':')[1]), v.pushed, v.painted]);`;

// Scrolls an element from top to bottom over `frames` frames, noting the frame intervals; started here, polled.
const scrollScript = (target, frames) => `
const el = ${target};
window.__scroll = null;
el.scrollTop = 0;
const span = el.scrollHeight - el.clientHeight;
const times = [];
const step = (t) => {
	times.push(t);
	if (times.length > ${frames}) {
		const gaps = times.slice(1).map((v, i) => v - times[i]).sort((a, b) => a - b);
		window.__scroll = gaps[Math.floor(gaps.length * 0.95)];
		return;
	}
	el.scrollTop = (span * times.length) / ${frames};
	requestAnimationFrame(step);
};
requestAnimationFrame(step);
return span;`;

// A noisy JPEG of about 150 KB, drawn by the page.
const IMAGE = `
const canvas = document.createElement('canvas');
const ctx = canvas.getContext('2d');
let side = 180, data = '';
while (data.length * 0.75 < 150 * 1024) {
	canvas.width = canvas.height = side;
	const pixels = ctx.createImageData(side, side);
	for (let i = 0; i < pixels.data.length; i++) pixels.data[i] = i % 4 === 3 ? 255 : Math.random() * 256;
	ctx.putImageData(pixels, 0, 0);
	data = canvas.toDataURL('image/jpeg', 0.9).split(',')[1];
	side += 20;
}
return data;`;

function lineOf(run, i, images) {
	const tag = `§b:${run}:${i}:${STAMP}§`;
	const base = { command: 'log', corvane_name: 'Clippy' };
	switch (i % 10) {
		case 0:
			return {
				...base,
				text: `Look at these ${tag}`,
				log_type: 'user',
				source: 'user',
				additional_data: { images }
			};
		case 1:
		case 4:
		case 7:
			return {
				...base,
				text: `Here is what I found ${tag}\n\n\`\`\`js\nconst value = items[${i}];\nconsole.log(value?.name ?? 'none');\n\`\`\``,
				log_type: 'corvane',
				source: 'corvane',
				source_name: 'Clippy',
				token_usage: {
					input_tokens: 1200,
					output_tokens: 80,
					requests: [{ input_tokens: 1200, output_tokens: 80 }]
				},
				benchmark_result: {
					label: 'Total',
					execution_time_ms: 900,
					formatted_execution_time: '900ms',
					snapshots: [
						{
							label: 'Conversation',
							execution_time_ms: 880,
							formatted_execution_time: '880ms',
							snapshots: []
						}
					]
				}
			};
		case 2:
		case 5:
		case 8: {
			const kind = ['command', 'mcp', 'skill', 'info', 'warning'][i % 5];
			return {
				...base,
				text: `Executed AI command Open${i} ${tag}`,
				log_type: kind,
				source: 'system'
			};
		}
		default:
			return {
				...base,
				text: `And what about number ${i}? ${tag}`,
				log_type: 'user',
				source: 'user'
			};
	}
}

/** A page showing the configuration in the channel view, with its core's address and a script runner. */
async function measure(name, target) {
	let run = 0;
	const lines = (first, count, images) => Array.from({ length: count }, (_, k) => lineOf(run, first + k, images));
	const emit = (messages, interval) =>
		fetch(target.core + '/__standin/emit', {
			method: 'POST',
			headers: { 'Content-Type': 'application/json' },
			body: JSON.stringify({ messages, interval_ms: interval, stamp: STAMP })
		}).then((r) => {
			if (!r.ok) throw new Error(`emit: ${r.status}`);
		});
	const painted = () => target.run(paintedOf(run));
	const paintedAll = async (indexes) => {
		await until(async () => {
			const seen = new Set((await painted()).map(([i]) => i));
			return indexes.every((i) => seen.has(i));
		});
		return painted();
	};
	const fresh = async () => {
		await target.fresh();
		await target.run(PROBE);
		run++;
	};
	await fresh();
	const images = [await target.run(IMAGE), await target.run(IMAGE)];

	// 1. Push to paint while the chat holds `filler` lines.
	const pushToPaint = {};
	for (const filler of [0, 480, 590]) {
		const all = [];
		for (let r = 0; r < rounds; r++) {
			await fresh();
			if (filler) {
				await emit(lines(0, filler, images), 0);
				await paintedAll([filler - 1]);
				await sleep(500);
			}
			await emit(lines(filler, 10, images), 100);
			const measured = Array.from({ length: 10 }, (_, k) => filler + k);
			const seen = await paintedAll(measured);
			for (const [i, pushed, at] of seen) if (i >= filler) all.push(at - pushed);
		}
		pushToPaint[filler + 10] = median(all);
	}

	// 2. A burst of 100 lines, 20 ms apart.
	const spans = [];
	for (let r = 0; r < rounds; r++) {
		await fresh();
		await emit(lines(0, 100, images), 20);
		const seen = await paintedAll(Array.from({ length: 100 }, (_, k) => k));
		const pushes = seen.map(([, pushed]) => pushed);
		const first = Math.min(...pushes);
		spans.push((Math.max(...seen.map(([, , at]) => at)) - first) / (Math.max(...pushes) - first));
	}

	// 3. Scrolling 500 lines, live and as a static copy in the same place.
	await fresh();
	await emit(lines(0, 500, images), 0);
	await paintedAll([499]);
	await sleep(1000);
	const scroll = async (element) => {
		const result = [];
		for (let pass = 0; pass <= rounds; pass++) {
			await target.run(scrollScript(element, 240));
			await until(async () => (await target.run('return window.__scroll;')) !== null, 60_000, 200);
			// The first pass decodes and lays out what was off screen.
			if (pass > 0) result.push(await target.run('return window.__scroll;'));
		}
		return median(result);
	};
	const live = await scroll("document.querySelector('[data-terminal]')");
	await target.run(`const live = document.querySelector('[data-terminal]');
		const copy = live.cloneNode(true);
		copy.setAttribute('data-static-copy', '');
		live.after(copy);
		live.style.display = 'none';
		return true;`);
	const copy = await scroll("document.querySelector('[data-static-copy]')");

	const ratio = (a, b) => (a / b).toFixed(2);
	console.log(`${name}:`);
	console.log(
		`  push to paint, median: ${pushToPaint[10].toFixed(1)} ms holding 10 lines, ${pushToPaint[490].toFixed(1)} ms holding 490, ${pushToPaint[600].toFixed(1)} ms past the cap (600)`
	);
	console.log(`    ratio 490 / 10: ${ratio(pushToPaint[490], pushToPaint[10])} (wanted <= 1.5)`);
	console.log(`    ratio 600 / 10: ${ratio(pushToPaint[600], pushToPaint[10])} (wanted <= 1.5)`);
	console.log(`  100 lines 20 ms apart, last painted / push span: ${median(spans).toFixed(2)} (wanted <= 1.1)`);
	console.log(
		`  scrolling 500 lines, p95 frame interval: ${live.toFixed(1)} ms live, ${copy.toFixed(1)} ms static copy, ratio ${ratio(live, copy)} (wanted <= 1.25)`
	);
}

// Debian's chromium on the built UI, a page that is not the master client beside a stand-in of its own.
{
	const site = await serveBuild('127.0.0.2');
	const core = await startCore({
		bind: '127.0.0.2',
		allowOrigins: [site.url],
		args: ['--timeline=ready', `--fixture=${fixture}`]
	});
	const browser = await chromium.launch({
		executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
		args: ['--disable-gpu', '--no-first-run', '--disable-background-networking']
	});
	const context = await browser.newContext({
		viewport: { width: 1280, height: 900 }
	});
	await context.addInitScript(() => localStorage.setItem('corvane-ix.spokenLanguage', 'en'));
	const page = await context.newPage();
	try {
		await measure('chromium', {
			core: core.base,
			run: (body) => page.evaluate(`(() => {${body}})()`),
			async fresh() {
				await page.goto(site.url + '/configs/General');
				await page.evaluate(() => sessionStorage.clear());
				await page.reload();
				await page.locator('[data-channel-view]').waitFor({ timeout: 60_000 });
			}
		});
	} finally {
		await browser.close();
		await core.stop();
		await site.close();
	}
}

// The application's window, signed in through the local fakes, then the same through WebKitWebDriver.
if (withWindow) {
	const xvfb = await ensureDisplay();
	const h = home();
	const executable = join(root, 'build/default/bin/CorvaneIX');
	const env = h.env({ STANDIN_CORE_FIXTURE: fixture, STANDIN_CORE_TIMELINE: 'ready' });
	const window = drivenWindow(executable, env);
	const holds = (css) => async () =>
		(await window.run(`return document.querySelector('${css}') !== null;`).catch(() => false)) === true;
	let fakes = null;
	try {
		await window.connect();
		fakes = await signIn(window, { root, executable, home: h, env });
		await until(holds('[data-channel-view]'));
		await measure('window (WebKitGTK)', {
			core: 'http://127.0.0.1:49111',
			run: window.run,
			async fresh() {
				await window.run('sessionStorage.clear(); location.reload(); return true;');
				await sleep(500);
				await until(holds('[data-channel-view]'));
			}
		});
	} finally {
		await window.close();
		fakes?.kill('SIGTERM');
		xvfb?.kill('SIGTERM');
		rmSync(h.dir, { recursive: true, force: true });
	}
}
