// The world of the sign-in specs: the build's public settings, the sign-in and web API fakes on free loopback
// ports, a stand-in core on a free port, and pages whose app origin is http://localhost:5173 (the browser
// return address) with every one of those addresses routed to its server here.
import { createHash, randomBytes } from 'node:crypto';
import { startApiFake } from '../../../fakes/api.mjs';
import { startAuthFake } from '../../../fakes/auth.mjs';
import { startReportsFake } from '../../../fakes/reports.mjs';
import { baseUrl } from './harness.mjs';
import { CORE_PORT, forwardCoreSocket, startFreeStandin } from './core-harness.mjs';

export const APP = 'http://localhost:5173';
// What the build falls back to without configuration (lib/platform/publicSettings.ts).
const DEFAULTS = {
	PUBLIC_SUPABASE_URL: 'http://127.0.0.1:54321',
	PUBLIC_SUPABASE_ANON_KEY: 'corvane-local-anon-key',
	PUBLIC_API_BASE_URL: 'http://127.0.0.1:54322'
};
// Where the default build sends crash reports and usage events (the local sinks of fakes/reports.mjs).
export const REPORTS = 'http://127.0.0.1:54323';

export async function buildConfig() {
	const text = await (await fetch(`${baseUrl()}/_app/env.js`)).text();
	const { env } = await import(`data:text/javascript,${encodeURIComponent(text)}`);
	return Object.fromEntries(Object.entries(DEFAULTS).map(([key, fallback]) => [key, env[key]?.trim() || fallback]));
}

/**
 * Starts the fakes, the report sinks and the stand-in; `api` takes the web API fake's options (e.g. termsAccepted),
 * `core` a fixture patch of the stand-in (also as `fixture`), the further origins it accepts and its knobs (`args`); `tour` leaves the
 * product tour on.
 */
export async function startSignInWorld({ api: apiOptions = {}, core: coreOptions = {}, fixture, tour = false } = {}) {
	const config = await buildConfig();
	const auth = await startAuthFake({ port: 0, anonKey: config.PUBLIC_SUPABASE_ANON_KEY });
	const reports = await startReportsFake({ port: 0 });
	const api = await startApiFake({
		port: 0,
		verifyAccessToken: auth.verifyAccessToken,
		onDeleteAccount: auth.deleteUser,
		// Uploads land in the sign-in fake's public storage, under the address the build knows that service by.
		storage: auth.storage,
		storageUrl: config.PUBLIC_SUPABASE_URL,
		metadata: { aptabaseHost: REPORTS },
		...apiOptions
	});
	// The tour that the first start leaves for after the sign-in is not what these specs are about, unless asked.
	if (!tour) api.state.features.show_tour_guide = false;
	const core = await startFreeStandin({
		allowOrigin: [APP, ...(coreOptions.origins ?? [])].join(','),
		fixture: coreOptions.fixture ?? fixture,
		args: coreOptions.args ?? []
	});
	return {
		config,
		auth,
		api,
		reports,
		core,
		async close() {
			await auth.close();
			await api.close();
			await reports.close();
			await core.stop();
		}
	};
}

/**
 * A page of `newPage` inside that world. With `followRedirects` false a redirect goes back to the browser, so
 * the sign-in service's answer leads the page to the return address itself.
 */
export async function signInPage(world, newPage, { followRedirects = true } = {}) {
	const opened = await newPage();
	const forward = (from, to) =>
		opened.context.route(`${from}/**`, async (route) => {
			const target = to + route.request().url().slice(from.length);
			try {
				const options = followRedirects ? { url: target } : { url: target, maxRedirects: 0 };
				const response = await route.fetch(options);
				const location = response.headers()['location'];
				if (!followRedirects && location && response.status() >= 300 && response.status() < 400) {
					// Chromium does not route the request a fulfilled redirect leads to, so the page follows it itself.
					const next = JSON.stringify(new URL(location, route.request().url()).href);
					await route.fulfill({
						contentType: 'text/html',
						body: `<!doctype html><script>location.replace(${next})</script>`
					});
					return;
				}
				await route.fulfill({ response });
			} catch {
				// The page or its context closed while the answer was on its way.
			}
		});
	await forward(APP, baseUrl());
	await forward(`http://127.0.0.1:${CORE_PORT}`, world.core.base);
	await forward(world.config.PUBLIC_SUPABASE_URL.replace(/\/$/, ''), world.auth.url);
	await forward(world.config.PUBLIC_API_BASE_URL.replace(/\/$/, ''), world.api.url);
	await forward(REPORTS, world.reports.url);
	await forwardCoreSocket(opened.context, world.core, APP);
	return opened;
}

/**
 * Signs the page in as `email` the way the browser's return does: a verifier in the page's storage, its challenge
 * at the sign-in fake, then the callback page with the code. Resolves once the page is back on "/".
 */
export async function signInAs(world, page, email) {
	const key = `sb-${new URL(world.config.PUBLIC_SUPABASE_URL).hostname.split('.')[0]}-auth-token-code-verifier`;
	const verifier = randomBytes(32).toString('base64url');
	const challenge = createHash('sha256').update(verifier).digest('base64url');
	await page.goto(`${APP}/auth/callback`);
	await page.waitForURL(`${APP}/`);
	await page.evaluate(([k, v]) => localStorage.setItem(k, JSON.stringify(v)), [key, verifier]);
	const query = new URLSearchParams({
		provider: 'google',
		redirect_to: `${APP}/auth/callback`,
		code_challenge: challenge,
		code_challenge_method: 's256',
		login_hint: email
	});
	const answer = await fetch(`${world.auth.url}/auth/v1/authorize?${query}`, { redirect: 'manual' });
	await page.goto(answer.headers.get('location'));
	await page.waitForURL(`${APP}/`);
	await page.waitForFunction(() => localStorage.getItem('corvane.device_token') !== null);
}
