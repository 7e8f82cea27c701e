// A local stand-in for the hosted sign-in service: the endpoints the sign-in client library calls, with PKCE.
//
// OAuth has no real provider here: /authorize signs in at once as the provider's fake user (or as ?login_hint=)
// and redirects to redirect_to with ?code=. An e-mail link is "sent" into `outbox` (also GET /__fake/outbox).
import { createHash } from 'node:crypto';
import { bearer, randomId, readJson, redirect, send, serve, signJwt, uuid, verifyJwt, withQuery } from './http.mjs';

export const DEFAULT_ANON_KEY = 'corvane-local-anon-key';
export const PROVIDERS = ['google', 'discord', 'github'];
const API_VERSION = { 'x-supabase-api-version': '2024-01-01' };

/** The service's error answer in the form the client library reads its error code from. */
function fail(res, status, code, message) {
	send(res, status, { code, error_code: code, msg: message, message }, API_VERSION);
}

const challengeOf = (verifier, method) =>
	method === 'plain' ? verifier : createHash('sha256').update(verifier).digest('base64url');

/**
 * Options: port (0 = free), host, anonKey, jwtSecret, accessTokenSeconds (3600), flowSeconds (300),
 * defaultEmail ("pilot@corvane.test").
 */
export async function startAuthFake(options = {}) {
	const anonKey = options.anonKey ?? DEFAULT_ANON_KEY;
	const secret = options.jwtSecret ?? randomId(32);
	const accessSeconds = options.accessTokenSeconds ?? 3600;
	const flowSeconds = options.flowSeconds ?? 300;
	const defaultEmail = options.defaultEmail ?? 'pilot@corvane.test';

	const users = new Map(); // id -> user
	const flows = new Map(); // auth code -> {userId, challenge, method, expiresAt}
	const links = new Map(); // e-mail link token -> {userId, challenge, method, redirectTo, expiresAt}
	const refreshTokens = new Map(); // refresh token -> {userId, sessionId}
	const sessions = new Set(); // live session ids
	const outbox = [];
	const objects = new Map(); // "bucket/name" -> {type, bytes}: the public file storage
	const log = []; // {method, path, grant} of every request, for tests; never bodies
	const now = () => Date.now();
	let base = '';

	function userByEmail(email, create = true) {
		for (const user of users.values()) if (user.email === email) return user;
		if (!create) return null;
		const id = uuid();
		const at = new Date().toISOString();
		const user = { id, email, created_at: at, identities: [], user_metadata: {} };
		users.set(id, user);
		return user;
	}

	function addIdentity(user, provider) {
		if (user.identities.some((i) => i.provider === provider)) return;
		const name = user.email.split('@')[0];
		user.identities.push({
			identity_id: uuid(),
			id: randomId(8),
			user_id: user.id,
			provider,
			identity_data: { email: user.email, sub: user.id, ...(provider === 'github' ? { user_name: name } : { name }) },
			created_at: new Date().toISOString()
		});
	}

	function userJson(user) {
		return {
			id: user.id,
			aud: 'authenticated',
			role: 'authenticated',
			email: user.email,
			email_confirmed_at: user.created_at,
			app_metadata: { provider: user.identities[0]?.provider ?? 'email', providers: user.identities.map((i) => i.provider) },
			user_metadata: user.user_metadata,
			identities: user.identities,
			created_at: user.created_at,
			updated_at: user.created_at
		};
	}

	function issueSession(user, sessionId = uuid()) {
		sessions.add(sessionId);
		const iat = Math.floor(now() / 1000);
		const exp = iat + accessSeconds;
		const access_token = signJwt(
			{ sub: user.id, email: user.email, aud: 'authenticated', role: 'authenticated', session_id: sessionId, iat, exp, iss: `${base}/auth/v1` },
			secret
		);
		const refresh_token = randomId(24);
		refreshTokens.set(refresh_token, { userId: user.id, sessionId });
		return { access_token, token_type: 'bearer', expires_in: accessSeconds, expires_at: exp, refresh_token, user: userJson(user) };
	}

	/** The signed-in user of a request, or null for a bad, expired or signed-out token. */
	function caller(req) {
		const claims = verifyJwt(bearer(req), secret, now());
		if (!claims || !sessions.has(claims.session_id)) return null;
		const user = users.get(claims.sub);
		return user ? { user, claims } : null;
	}

	function newFlow(userId, challenge, method) {
		const code = uuid();
		flows.set(code, { userId, challenge, method, expiresAt: now() + flowSeconds * 1000 });
		return code;
	}

	async function handle(req, res, url) {
		const path = url.pathname;
		log.push({ method: req.method, path, grant: url.searchParams.get('grant_type') ?? undefined });
		if (path === '/__fake/outbox') return send(res, 200, outbox);
		const object = path.match(/^\/storage\/v1\/object\/public\/(.+)$/);
		if (object && (req.method === 'GET' || req.method === 'HEAD')) {
			const stored = objects.get(decodeURIComponent(object[1]));
			if (!stored) return fail(res, 404, 'not_found', 'Object not found');
			res.writeHead(200, { 'Content-Type': stored.type, 'Content-Length': stored.bytes.length });
			res.end(req.method === 'HEAD' ? undefined : stored.bytes);
			return;
		}
		if (!path.startsWith('/auth/v1/')) return false;
		const route = path.slice('/auth/v1'.length);

		// Browser navigations carry no key; every call of the client library does.
		const navigations = ['/authorize', '/verify', '/link'];
		if (!navigations.includes(route) && req.headers['apikey'] !== anonKey) {
			return fail(res, 401, 'no_api_key', 'Invalid API key');
		}

		if (req.method === 'GET' && route === '/authorize') {
			const provider = url.searchParams.get('provider');
			const redirectTo = url.searchParams.get('redirect_to');
			const challenge = url.searchParams.get('code_challenge');
			const method = (url.searchParams.get('code_challenge_method') ?? '').toLowerCase();
			if (!PROVIDERS.includes(provider)) return fail(res, 400, 'validation_failed', 'Unsupported provider');
			if (!redirectTo) return fail(res, 400, 'validation_failed', 'redirect_to is required');
			if (!challenge || !['s256', 'plain'].includes(method)) {
				return fail(res, 400, 'validation_failed', 'This service only speaks the PKCE flow');
			}
			const user = userByEmail(url.searchParams.get('login_hint') || defaultEmail);
			addIdentity(user, provider);
			return redirect(res, withQuery(redirectTo, { code: newFlow(user.id, challenge, method) }));
		}

		if (req.method === 'POST' && route === '/otp') {
			const body = await readJson(req);
			const email = typeof body.email === 'string' ? body.email.trim().toLowerCase() : '';
			if (!/^[^@\s]+@[^@\s]+$/.test(email)) return fail(res, 400, 'validation_failed', 'Unable to validate email address');
			const user = userByEmail(email, body.create_user !== false);
			if (!user) return fail(res, 422, 'otp_disabled', 'Signups not allowed for otp');
			addIdentity(user, 'email');
			const token = randomId(20);
			const redirectTo = url.searchParams.get('redirect_to') ?? '';
			links.set(token, {
				userId: user.id,
				challenge: body.code_challenge ?? null,
				method: (body.code_challenge_method ?? '').toLowerCase(),
				redirectTo,
				expiresAt: now() + flowSeconds * 1000
			});
			const link = withQuery(`${base}/auth/v1/verify`, { token, type: 'magiclink', redirect_to: redirectTo });
			outbox.push({ email, link, at: new Date().toISOString() });
			return send(res, 200, {});
		}

		if (req.method === 'GET' && route === '/verify') {
			const token = url.searchParams.get('token') ?? '';
			const entry = links.get(token);
			const redirectTo = entry?.redirectTo || url.searchParams.get('redirect_to') || '';
			links.delete(token);
			if (!entry || entry.expiresAt <= now()) {
				const error = { error: 'access_denied', error_code: 'otp_expired', error_description: 'Email link is invalid or has expired' };
				return redirectTo ? redirect(res, withQuery(redirectTo, error)) : fail(res, 403, 'otp_expired', error.error_description);
			}
			if (!entry.challenge) return fail(res, 400, 'validation_failed', 'This service only speaks the PKCE flow');
			return redirect(res, withQuery(redirectTo, { code: newFlow(entry.userId, entry.challenge, entry.method) }));
		}

		if (req.method === 'POST' && route === '/token') {
			const grant = url.searchParams.get('grant_type');
			const body = await readJson(req);
			if (grant === 'pkce') {
				const flow = flows.get(body.auth_code);
				if (!flow) return fail(res, 404, 'flow_state_not_found', 'invalid flow state, no valid flow state found');
				if (flow.expiresAt <= now()) {
					flows.delete(body.auth_code);
					return fail(res, 400, 'flow_state_expired', 'invalid flow state, flow state has expired');
				}
				if (typeof body.code_verifier !== 'string' || challengeOf(body.code_verifier, flow.method) !== flow.challenge) {
					return fail(res, 400, 'bad_code_verifier', 'code challenge does not match previously saved code verifier');
				}
				flows.delete(body.auth_code);
				return send(res, 200, issueSession(users.get(flow.userId)));
			}
			if (grant === 'refresh_token') {
				const entry = refreshTokens.get(body.refresh_token);
				if (!entry || !sessions.has(entry.sessionId)) {
					return fail(res, 400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found');
				}
				refreshTokens.delete(body.refresh_token);
				return send(res, 200, issueSession(users.get(entry.userId), entry.sessionId));
			}
			return fail(res, 400, 'unsupported_grant_type', 'Unsupported grant type');
		}

		if (req.method === 'GET' && route === '/user') {
			const who = caller(req);
			return who ? send(res, 200, userJson(who.user)) : fail(res, 403, 'session_not_found', 'Session not found');
		}

		if (req.method === 'POST' && route === '/logout') {
			const who = caller(req);
			if (!who) return fail(res, 403, 'session_not_found', 'Session not found');
			const scope = url.searchParams.get('scope') ?? 'global';
			for (const [token, entry] of refreshTokens) {
				const same = entry.sessionId === who.claims.session_id;
				if (entry.userId !== who.user.id) continue;
				if (scope === 'global' || (scope === 'local' && same) || (scope === 'others' && !same)) {
					sessions.delete(entry.sessionId);
					refreshTokens.delete(token);
				}
			}
			if (scope !== 'others') sessions.delete(who.claims.session_id);
			return send(res, 204);
		}

		if (req.method === 'GET' && route === '/user/identities/authorize') {
			const who = caller(req);
			if (!who) return fail(res, 403, 'session_not_found', 'Session not found');
			const provider = url.searchParams.get('provider');
			if (!PROVIDERS.includes(provider)) return fail(res, 400, 'validation_failed', 'Unsupported provider');
			const token = randomId(20);
			links.set(token, {
				userId: who.user.id,
				provider,
				challenge: url.searchParams.get('code_challenge'),
				method: (url.searchParams.get('code_challenge_method') ?? '').toLowerCase(),
				redirectTo: url.searchParams.get('redirect_to') ?? '',
				expiresAt: now() + flowSeconds * 1000
			});
			return send(res, 200, { url: withQuery(`${base}/auth/v1/link`, { token }) });
		}

		if (req.method === 'GET' && route === '/link') {
			const entry = links.get(url.searchParams.get('token') ?? '');
			links.delete(url.searchParams.get('token') ?? '');
			if (!entry?.provider || entry.expiresAt <= now()) return fail(res, 404, 'flow_state_not_found', 'Link has expired');
			addIdentity(users.get(entry.userId), entry.provider);
			return redirect(res, withQuery(entry.redirectTo, { code: newFlow(entry.userId, entry.challenge, entry.method) }));
		}

		const unlink = route.match(/^\/user\/identities\/([^/]+)$/);
		if (req.method === 'DELETE' && unlink) {
			const who = caller(req);
			if (!who) return fail(res, 403, 'session_not_found', 'Session not found');
			const identities = who.user.identities;
			const index = identities.findIndex((i) => i.identity_id === decodeURIComponent(unlink[1]));
			if (index === -1) return fail(res, 404, 'identity_not_found', 'Identity not found');
			if (identities.length < 2) return fail(res, 422, 'single_identity_not_deletable', 'User must have at least 1 identity');
			identities.splice(index, 1);
			return send(res, 200, {});
		}
		return false;
	}

	const server = await serve({ host: options.host, port: options.port, name: 'auth' }, handle);
	base = server.url;
	return {
		...server,
		anonKey,
		users,
		outbox,
		log,
		/** Claims of a live access token of this service, else null; the web API fake trusts these. */
		verifyAccessToken(token) {
			const claims = verifyJwt(token, secret, now());
			return claims && sessions.has(claims.session_id) ? claims : null;
		},
		/** Makes every open sign-in flow and e-mail link run out. */
		expireFlows() {
			for (const flow of flows.values()) flow.expiresAt = 0;
			for (const link of links.values()) link.expiresAt = 0;
		},
		userByEmail,
		/** The public file storage: `store` keeps a file and answers its path under `url` + "/storage/v1/object/public/". */
		storage: {
			get url() {
				return base;
			},
			store(bucket, type, bytes) {
				const name = `${bucket}/${randomId(8)}`;
				objects.set(name, { type, bytes });
				return name;
			}
		},
		deleteUser(id) {
			users.delete(id);
			for (const [token, entry] of refreshTokens) if (entry.userId === id) {
				sessions.delete(entry.sessionId);
				refreshTokens.delete(token);
			}
		}
	};
}
