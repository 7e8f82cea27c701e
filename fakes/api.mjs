// A local stand-in for the product's web API: account record with terms and avatar, device tokens, legal
// documents, media and client features, news and changelog, feature requests. Bearer tokens are checked with
// the sign-in fake's `verifyAccessToken`; errors answer {error, message}.
import { bearer, randomId, readForm, readJson, send, serve, uuid } from './http.mjs';

export const TERMS_VERSION = '2026-01-01';
const LEGAL_KINDS = ['terms', 'privacy', 'cookies'];

const fail = (res, status, error, message) => send(res, status, { error, message });

/**
 * Options: port, host, verifyAccessToken(token) -> claims {sub, email} or null (required for signed-in calls),
 * termsVersion, termsAccepted (new accounts have accepted the current terms), rateLimit (writes per user and minute on create, comment and upload; default 10),
 * onDeleteAccount(userId), metadata (the media list's `metadata`, such as the usage-event host).
 */
export async function startApiFake(options = {}) {
	const verify = options.verifyAccessToken ?? (() => null);
	const termsVersion = options.termsVersion ?? TERMS_VERSION;
	const rateLimit = options.rateLimit ?? 10;
	const accounts = new Map(); // user id -> {user, devices, terms}
	const avatars = new Map(); // avatar id -> {type, bytes}
	const images = new Map();
	const requests = new Map(); // feature request id -> record (without per-user fields)
	const writes = new Map(); // user id -> times of rate-limited writes
	const log = []; // {method, path, auth: boolean}
	let base = '';
	const state = {
		features: { show_videos: true, show_tour_guide: true },
		media: [],
		metadata: { ...options.metadata },
		news: { release: null, releases: [], announcements: [] },
		changelog: [],
		failures: {},
		legal: Object.fromEntries(
			LEGAL_KINDS.map((kind) => [
				kind,
				{ [termsVersion]: { content: `# ${kind}\n\nLocal ${kind} text.`, revision: 1, published_at: '2026-01-01T00:00:00Z' } }
			])
		)
	};

	function account(claims) {
		let entry = accounts.get(claims.sub);
		if (!entry) {
			entry = {
				user: { id: claims.sub, email: claims.email, display_name: null, avatar_url: null, created_at: new Date().toISOString() },
				devices: [],
				terms: options.termsAccepted
					? { accepted_version: termsVersion, accepted_at: new Date().toISOString() }
					: { accepted_version: null, accepted_at: null }
			};
			accounts.set(claims.sub, entry);
		}
		return entry;
	}

	const meJson = (entry) => ({
		user: entry.user,
		devices: entry.devices.map(({ token, ...device }) => device),
		terms: { current_version: termsVersion, ...entry.terms }
	});

	function limited(userId) {
		const since = Date.now() - 60_000;
		const recent = (writes.get(userId) ?? []).filter((t) => t > since);
		if (recent.length >= rateLimit) return true;
		recent.push(Date.now());
		writes.set(userId, recent);
		return false;
	}

	const requestJson = (record, userId) => {
		const { voters, commentList, author, ...rest } = record;
		return { ...rest, votes: voters.size, voted: voters.has(userId), mine: author === userId, comments: commentList.length };
	};
	const commentJson = (comment, userId) => {
		const { author, ...rest } = comment;
		return { ...rest, mine: author === userId };
	};

	async function handle(req, res, url) {
		const path = url.pathname;
		const token = bearer(req);
		log.push({ method: req.method, path, auth: token !== null });

		// Control of the news, the changelog and failures, for tests that run the fake as its own process:
		// PUT /__fake/news {release, releases, announcements}, PUT /__fake/changelog [items],
		// PUT /__fake/failures {path: {status, error?, message?}} (every request to that path fails), DELETE it to clear.
		if (path === '/__fake/news' && req.method === 'PUT') {
			state.news = await readJson(req);
			return send(res, 204);
		}
		if (path === '/__fake/changelog' && req.method === 'PUT') {
			const list = await readJson(req);
			state.changelog = Array.isArray(list) ? list : [];
			return send(res, 204);
		}
		if (path === '/__fake/failures') {
			if (req.method === 'PUT') state.failures = await readJson(req);
			else if (req.method === 'DELETE') state.failures = {};
			else return false;
			return send(res, 204);
		}
		const failure = Object.hasOwn(state.failures, path) ? state.failures[path] : null;
		if (failure) return fail(res, failure.status ?? 500, failure.error ?? 'fake_failure', failure.message ?? 'Failing on request');

		const file = path.match(/^\/files\/(avatars|images)\/([^/]+)$/);
		if (req.method === 'GET' && file) {
			const stored = (file[1] === 'avatars' ? avatars : images).get(file[2]);
			if (!stored) return false;
			res.writeHead(200, { 'Content-Type': stored.type }).end(stored.bytes);
			return;
		}
		if (req.method === 'GET' && path === '/api/v1/media') {
			return send(res, 200, { features: state.features, media: state.media, metadata: state.metadata });
		}
		if (req.method === 'GET' && path === '/api/v1/changelog') {
			const limit = Number(url.searchParams.get('limit') ?? state.changelog.length);
			return send(res, 200, state.changelog.slice(0, Number.isFinite(limit) ? limit : undefined));
		}
		const legal = path.match(/^\/api\/v1\/legal\/([^/]+)$/);
		if (req.method === 'GET' && legal) {
			const versions = state.legal[decodeURIComponent(legal[1])];
			if (!versions) return fail(res, 404, 'not_found', 'Unknown document');
			const version = url.searchParams.get('v') ?? termsVersion;
			const doc = versions[version];
			if (!doc) return fail(res, 404, 'not_found', 'Unknown version');
			return send(res, 200, { ...doc, locale: url.searchParams.get('locale') ?? 'en' });
		}
		if (!path.startsWith('/api/')) return false;

		const claims = token ? verify(token) : null;
		if (!claims) return fail(res, 401, 'unauthorized', 'Sign in first');
		const me = account(claims);
		const userId = claims.sub;

		if (path === '/api/me') {
			if (req.method === 'GET') return send(res, 200, meJson(me));
			if (req.method === 'DELETE') {
				const body = await readJson(req);
				if (body.confirm !== me.user.email) return fail(res, 400, 'confirm_mismatch', 'Confirmation does not match');
				accounts.delete(userId);
				options.onDeleteAccount?.(userId);
				return send(res, 204);
			}
		}
		if (path === '/api/me/profile' && req.method === 'PATCH') {
			const body = await readJson(req);
			const name = typeof body.display_name === 'string' ? body.display_name.trim() : '';
			me.user.display_name = name || null;
			return send(res, 200, { display_name: me.user.display_name });
		}
		if (path === '/api/me/avatar') {
			if (req.method === 'POST') {
				const part = (await readForm(req)).get('file');
				if (!part || typeof part === 'string') return fail(res, 400, 'no_file', 'No file');
				const id = randomId(8);
				avatars.set(id, { type: part.type || 'application/octet-stream', bytes: Buffer.from(await part.arrayBuffer()) });
				me.user.avatar_url = `${base}/files/avatars/${id}`;
				return send(res, 200, { avatar_url: me.user.avatar_url });
			}
			if (req.method === 'DELETE') {
				me.user.avatar_url = null;
				return send(res, 204);
			}
		}
		if (path === '/api/me/device-token' && req.method === 'POST') {
			const body = await readJson(req);
			const device = {
				id: uuid(),
				name: typeof body.name === 'string' ? body.name : 'Device',
				machine_hash: typeof body.machine_hash === 'string' ? body.machine_hash : null,
				created_at: new Date().toISOString(),
				token: `cvp_${randomId(24)}`
			};
			me.devices.push(device);
			return send(res, 201, { id: device.id, token: device.token, name: device.name });
		}
		const revoke = path.match(/^\/api\/me\/device-token\/([^/]+)$/);
		if (revoke && req.method === 'DELETE') {
			const id = decodeURIComponent(revoke[1]);
			const before = me.devices.length;
			me.devices = me.devices.filter((d) => d.id !== id);
			return before === me.devices.length ? fail(res, 404, 'not_found', 'Unknown device token') : send(res, 204);
		}
		if (path === '/api/me/terms' && req.method === 'POST') {
			const body = await readJson(req);
			if (body.version !== termsVersion) return fail(res, 400, 'terms_outdated', 'These terms are not the current ones');
			me.terms = { accepted_version: termsVersion, accepted_at: new Date().toISOString() };
			return send(res, 200, { accepted_version: termsVersion });
		}
		if (path === '/api/v1/news' && req.method === 'GET') return send(res, 200, state.news);

		const F = '/api/v1/feature-requests';
		if (path === F && req.method === 'GET') {
			const list = [...requests.values()].map((r) => requestJson(r, userId));
			const sort = url.searchParams.get('sort');
			list.sort((a, b) => (sort === 'new' ? b.created_at.localeCompare(a.created_at) : b.votes - a.votes));
			return send(res, 200, { requests: list });
		}
		if (path === F && req.method === 'POST') {
			if (limited(userId)) return fail(res, 429, 'rate_limited', 'Too many requests');
			const body = await readJson(req);
			if (typeof body.title !== 'string' || !body.title.trim()) return fail(res, 400, 'invalid', 'A title is needed');
			const record = {
				id: randomId(6),
				title: body.title.trim(),
				body: typeof body.body === 'string' ? body.body : '',
				status: 'open',
				by_team: false,
				created_at: new Date().toISOString(),
				author: userId,
				voters: new Set([userId]),
				commentList: []
			};
			requests.set(record.id, record);
			return send(res, 201, { request: requestJson(record, userId) });
		}
		if (path === `${F}/images` && req.method === 'POST') {
			if (limited(userId)) return fail(res, 429, 'rate_limited', 'Too many requests');
			const part = (await readForm(req)).get('file');
			if (!part || typeof part === 'string') return fail(res, 400, 'no_file', 'No file');
			const id = randomId(8);
			images.set(id, { type: part.type || 'application/octet-stream', bytes: Buffer.from(await part.arrayBuffer()) });
			return send(res, 201, { url: `${base}/files/images/${id}` });
		}
		const one = path.match(/^\/api\/v1\/feature-requests\/([^/]+)(\/vote|\/comments(?:\/([^/]+))?)?$/);
		if (one) {
			const record = requests.get(decodeURIComponent(one[1]));
			if (!record) return fail(res, 404, 'not_found', 'Unknown request');
			if (!one[2] && req.method === 'GET') {
				return send(res, 200, {
					request: requestJson(record, userId),
					comments: record.commentList.map((c) => commentJson(c, userId)),
					merged_into: record.merged_into ?? null
				});
			}
			if (one[2] === '/vote' && (req.method === 'POST' || req.method === 'DELETE')) {
				if (req.method === 'POST') record.voters.add(userId);
				else record.voters.delete(userId);
				return send(res, 200, { votes: record.voters.size, voted: record.voters.has(userId) });
			}
			if (one[2] === '/comments' && req.method === 'POST') {
				if (limited(userId)) return fail(res, 429, 'rate_limited', 'Too many requests');
				const body = await readJson(req);
				const comment = {
					id: randomId(6),
					parent_id: typeof body.parent_id === 'string' ? body.parent_id : null,
					body: typeof body.body === 'string' ? body.body : '',
					by_team: false,
					created_at: new Date().toISOString(),
					author: userId
				};
				record.commentList.push(comment);
				return send(res, 201, { comment: commentJson(comment, userId) });
			}
			if (one[3] && req.method === 'DELETE') {
				const cid = decodeURIComponent(one[3]);
				const comment = record.commentList.find((c) => c.id === cid);
				if (!comment) return fail(res, 404, 'not_found', 'Unknown comment');
				if (comment.author !== userId) return fail(res, 403, 'forbidden', 'Not your comment');
				record.commentList = record.commentList.filter((c) => c.id !== cid && c.parent_id !== cid);
				return send(res, 204);
			}
		}
		return false;
	}

	const server = await serve({ host: options.host, port: options.port, name: 'api' }, handle);
	base = server.url;
	return { ...server, accounts, state, log, termsVersion };
}
