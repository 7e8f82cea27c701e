// A local stand-in for the product's web API: account record with terms and avatar, device tokens, legal
// documents, media and client features, news and changelog, feature requests. Bearer tokens are checked with
// the sign-in fake's `verifyAccessToken`; errors answer {error, message}.
import { bearer, isLoopback, randomId, readForm, readJson, send, serve, uuid } from './http.mjs';

export const TERMS_VERSION = '2026-01-01';
const LEGAL_KINDS = ['terms', 'privacy', 'cookies'];

const fail = (res, status, error, message) => send(res, status, { error, message });

// What the service takes from users of the board.
export const LIMITS = {
	titleMin: 3,
	titleMax: 250,
	body: 4000,
	imageBytes: 5 * 1024 * 1024,
	imageTypes: ['image/png', 'image/jpeg', 'image/gif', 'image/webp']
};

/**
 * Options: port, host, verifyAccessToken(token) -> claims {sub, email} or null (required for signed-in calls),
 * termsVersion, termsAccepted (new accounts have accepted the current terms), rateLimit (writes per user and minute on create, comment and upload; default 10),
 * onDeleteAccount(userId), storage and storageUrl (uploaded files go into the sign-in fake's public storage,
 * `auth.storage`, and are answered under storageUrl, the address the UI knows that service by; default its own).
 * Without storage, uploads are served by this fake under /files/. metadata: the media list's `metadata`, such as
 * the usage-event host.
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
	const storage = options.storage ?? null;
	const storageUrl = () => (options.storageUrl ?? storage?.url ?? '').replace(/\/+$/, '');
	const state = {
		features: { show_videos: true, show_tour_guide: true },
		media: [],
		metadata: { ...options.metadata },
		news: { release: null, releases: [], announcements: [] },
		changelog: [],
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
				user: {
					id: claims.sub,
					email: claims.email,
					display_name: null,
					avatar_url: null,
					created_at: control.createdAt.get(String(claims.email).toLowerCase()) ?? new Date().toISOString()
				},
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

	// Seeded records name their author by e-mail, since the user's id is the sign-in service's.
	const writtenBy = (entry, claims) =>
		entry.author === claims.sub || (!!entry.authorEmail && entry.authorEmail === String(claims.email).toLowerCase());
	const requestJson = (record, claims) => {
		const { voters, commentList, author, authorEmail, merged_into, ...rest } = record;
		return {
			...rest,
			votes: voters.size,
			voted: voters.has(claims.sub),
			mine: writtenBy(record, claims),
			comments: commentList.length
		};
	};
	const commentJson = (comment, claims) => {
		const { author, authorEmail, ...rest } = comment;
		return { ...rest, mine: writtenBy(comment, claims) };
	};

	/** Keeps an uploaded file and answers its public address. */
	function keepFile(kind, type, bytes) {
		if (storage) return `${storageUrl()}/storage/v1/object/public/${storage.store(kind, type, bytes)}`;
		const id = randomId(8);
		(kind === 'avatars' ? avatars : images).set(id, { type, bytes });
		return `${base}/files/${kind}/${id}`;
	}

	async function handle(req, res, url) {
		const path = url.pathname;
		if (path.startsWith('/__fake/') && (await controlRoute(req, res, path)) !== false) return;
		const token = bearer(req);
		log.push({ method: req.method, path, auth: token !== null });
		if ((await injectedFault(req, res, path)) === true) return;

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
			const locale = url.searchParams.get('locale') ?? 'en';
			const kind = decodeURIComponent(legal[1]);
			// Texts seeded per locale answer in their own language, an untranslated one in English.
			const seeded = control.legal.get(`${kind}:${version}:${locale}`) ?? control.legal.get(`${kind}:${version}:en`);
			if (seeded) return send(res, 200, seeded);
			const doc = versions[version];
			if (!doc) return fail(res, 404, 'not_found', 'Unknown version');
			return send(res, 200, { ...doc, locale });
		}
		if (!path.startsWith('/api/')) return false;

		const claims = token ? verify(token) : null;
		if (!claims) return fail(res, 401, 'unauthorized', 'Sign in first');
		const me = account(claims);
		const userId = claims.sub;
		const tooLong = (text) => typeof text === 'string' && text.length > LIMITS.body;

		if (path === '/api/me') {
			if (req.method === 'GET') return send(res, 200, meJson(me));
			if (req.method === 'DELETE') {
				const body = await readJson(req);
				const typed = typeof body.confirm === 'string' ? body.confirm.trim().toLowerCase() : null;
				if (typed !== String(me.user.email).trim().toLowerCase()) {
					return fail(res, 400, 'confirm_mismatch', 'Confirmation does not match');
				}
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
				const type = part.type || 'application/octet-stream';
				me.user.avatar_url = keepFile('avatars', type, Buffer.from(await part.arrayBuffer()));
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
			const list = [...requests.values()].map((r) => requestJson(r, claims));
			const sort = url.searchParams.get('sort');
			list.sort((a, b) => (sort === 'new' ? b.created_at.localeCompare(a.created_at) : b.votes - a.votes));
			return send(res, 200, { requests: list });
		}
		if (path === F && req.method === 'POST') {
			if (limited(userId)) return fail(res, 429, 'rate_limited', 'Too many requests');
			const body = await readJson(req);
			const title = typeof body.title === 'string' ? body.title.trim() : '';
			if (title.length < LIMITS.titleMin || title.length > LIMITS.titleMax) {
				return fail(res, 400, 'invalid_title', `A title has ${LIMITS.titleMin} to ${LIMITS.titleMax} characters`);
			}
			if (tooLong(body.body)) return fail(res, 400, 'too_long', `At most ${LIMITS.body} characters`);
			const record = {
				id: randomId(6),
				title,
				body: typeof body.body === 'string' ? body.body : '',
				status: 'open',
				by_team: false,
				created_at: new Date().toISOString(),
				author: userId,
				voters: new Set([userId]),
				commentList: []
			};
			requests.set(record.id, record);
			return send(res, 201, { request: requestJson(record, claims) });
		}
		if (path === `${F}/images` && req.method === 'POST') {
			if (limited(userId)) return fail(res, 429, 'rate_limited', 'Too many requests');
			const part = (await readForm(req)).get('file');
			if (!part || typeof part === 'string') return fail(res, 400, 'no_file', 'No file');
			if (!LIMITS.imageTypes.includes(part.type)) return fail(res, 415, 'unsupported_type', 'Not a picture');
			if (part.size > LIMITS.imageBytes) return fail(res, 413, 'too_large', 'The picture is too large');
			return send(res, 201, { url: keepFile('images', part.type, Buffer.from(await part.arrayBuffer())) });
		}
		const one = path.match(/^\/api\/v1\/feature-requests\/([^/]+)(\/vote|\/comments(?:\/([^/]+))?)?$/);
		if (one) {
			const record = requests.get(decodeURIComponent(one[1]));
			if (!record) return fail(res, 404, 'not_found', 'Unknown request');
			if (!one[2] && req.method === 'GET') {
				return send(res, 200, {
					request: requestJson(record, claims),
					comments: record.commentList.map((c) => commentJson(c, claims)),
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
				if (typeof body.body !== 'string' || !body.body.trim()) return fail(res, 400, 'invalid', 'A comment needs a text');
				if (tooLong(body.body)) return fail(res, 400, 'too_long', `At most ${LIMITS.body} characters`);
				const parent = typeof body.parent_id === 'string' ? record.commentList.find((c) => c.id === body.parent_id) : null;
				if (body.parent_id != null && (!parent || parent.parent_id)) {
					return fail(res, 400, 'invalid_parent', 'Replies answer a top-level comment');
				}
				const comment = {
					id: randomId(6),
					parent_id: typeof body.parent_id === 'string' ? body.parent_id : null,
					body: typeof body.body === 'string' ? body.body : '',
					by_team: false,
					created_at: new Date().toISOString(),
					author: userId
				};
				record.commentList.push(comment);
				return send(res, 201, { comment: commentJson(comment, claims) });
			}
			if (one[3] && req.method === 'DELETE') {
				const cid = decodeURIComponent(one[3]);
				const comment = record.commentList.find((c) => c.id === cid);
				if (!comment) return fail(res, 404, 'not_found', 'Unknown comment');
				if (!writtenBy(comment, claims)) return fail(res, 403, 'forbidden', 'Not your comment');
				record.commentList = record.commentList.filter((c) => c.id !== cid && c.parent_id !== cid);
				return send(res, 204);
			}
		}
		return false;
	}

	// ---- Control routes of the account page, the feature-request board and the legal texts (loopback only) ----
	//   POST   /__fake/feature-requests  {requests: [seed], replace?}  seeds requests; answers {ids}
	//          seed: {id?, title, body?, status?, by_team?, votes?, author_email?, created_at?, merged_into?,
	//                 comments?: [{id?, parent_id?, body?, status?, by_team?, author_email?, created_at?}]}
	//   GET    /__fake/feature-requests  the stored requests with their comment counts
	//   POST   /__fake/accounts          {email, created_at}  the creation date of that account (now or when made)
	//   POST   /__fake/legal             {kind, locale, version?, content, revision?, published_at?}
	//   POST   /__fake/faults            {path, method?, status?, error?, message?, delay_ms?, times?}: the next
	//          matching requests (a path ending in "*" matches by prefix) wait delay_ms, then fail with status
	//   DELETE /__fake/faults            removes every fault
	//   POST   /__fake/news              {release, releases, announcements}: the answer of /api/v1/news
	//   POST   /__fake/changelog         [items]: the changelog, newest first
	const control = { createdAt: new Map(), legal: new Map(), faults: [] };

	function seedRequest(seed, index) {
		const stamp = (value) => (typeof value === 'string' && value ? value : new Date(Date.now() - index * 1000).toISOString());
		const voters = new Set(Array.from({ length: Number(seed.votes) || 0 }, (_, n) => `seed-voter-${n}`));
		const record = {
			id: typeof seed.id === 'string' && seed.id ? seed.id : randomId(6),
			title: String(seed.title ?? ''),
			body: typeof seed.body === 'string' ? seed.body : '',
			status: typeof seed.status === 'string' ? seed.status : 'open',
			by_team: seed.by_team === true,
			created_at: stamp(seed.created_at),
			author: null,
			authorEmail: typeof seed.author_email === 'string' ? seed.author_email.toLowerCase() : null,
			voters,
			commentList: (Array.isArray(seed.comments) ? seed.comments : []).map((c, n) => ({
				id: typeof c.id === 'string' && c.id ? c.id : randomId(6),
				parent_id: typeof c.parent_id === 'string' ? c.parent_id : null,
				body: typeof c.body === 'string' ? c.body : '',
				...(typeof c.status === 'string' ? { status: c.status } : {}),
				by_team: c.by_team === true,
				created_at: stamp(c.created_at ?? new Date(Date.now() - (100 - n) * 1000).toISOString()),
				author: null,
				authorEmail: typeof c.author_email === 'string' ? c.author_email.toLowerCase() : null
			}))
		};
		if (typeof seed.merged_into === 'string' && seed.merged_into) record.merged_into = seed.merged_into;
		requests.set(record.id, record);
		return record.id;
	}

	async function injectedFault(req, res, path) {
		const at = control.faults.findIndex(
			(f) => (!f.method || f.method === req.method) && (f.path.endsWith('*') ? path.startsWith(f.path.slice(0, -1)) : f.path === path)
		);
		if (at === -1) return false;
		const fault = control.faults[at];
		if (fault.times !== undefined && --fault.times <= 0) control.faults.splice(at, 1);
		if (fault.delay_ms) await new Promise((done) => setTimeout(done, fault.delay_ms));
		if (!fault.status) return false;
		fail(res, fault.status, fault.error ?? (fault.status === 429 ? 'rate_limited' : 'injected'), fault.message ?? `Injected ${fault.status}`);
		return true;
	}

	async function controlRoute(req, res, path) {
		const routes = [
			'/__fake/feature-requests',
			'/__fake/accounts',
			'/__fake/legal',
			'/__fake/faults',
			'/__fake/news',
			'/__fake/changelog'
		];
		if (!routes.includes(path)) return false;
		const peer = String(req.socket.remoteAddress ?? '').replace(/^::ffff:/, '');
		if (!isLoopback(peer)) return fail(res, 403, 'forbidden', 'Control routes answer loopback peers only');
		const body = req.method === 'POST' ? await readJson(req) : {};
		if (path === '/__fake/feature-requests' && req.method === 'GET') {
			return send(res, 200, {
				requests: [...requests.values()].map((r) => ({ id: r.id, title: r.title, votes: r.voters.size, comments: r.commentList.length }))
			});
		}
		if (path === '/__fake/feature-requests' && req.method === 'POST') {
			if (body.replace) requests.clear();
			const seeds = Array.isArray(body.requests) ? body.requests : [];
			return send(res, 200, { ids: seeds.map(seedRequest) });
		}
		if (path === '/__fake/accounts' && req.method === 'POST') {
			const email = String(body.email ?? '').toLowerCase();
			if (!email || typeof body.created_at !== 'string') return fail(res, 400, 'invalid', 'email and created_at');
			control.createdAt.set(email, body.created_at);
			for (const entry of accounts.values()) if (entry.user.email?.toLowerCase() === email) entry.user.created_at = body.created_at;
			return send(res, 204);
		}
		if (path === '/__fake/legal' && req.method === 'POST') {
			if (!LEGAL_KINDS.includes(body.kind) || typeof body.locale !== 'string' || typeof body.content !== 'string') {
				return fail(res, 400, 'invalid', 'kind, locale and content');
			}
			control.legal.set(`${body.kind}:${body.version ?? termsVersion}:${body.locale}`, {
				content: body.content,
				locale: body.locale,
				revision: body.revision ?? 1,
				published_at: body.published_at ?? '2026-01-01T00:00:00Z'
			});
			return send(res, 204);
		}
		if (path === '/__fake/faults' && req.method === 'POST') {
			if (typeof body.path !== 'string' || !body.path) return fail(res, 400, 'invalid', 'path');
			control.faults.push({ ...body, times: body.times === undefined ? undefined : Number(body.times) });
			return send(res, 204);
		}
		if (path === '/__fake/news' && req.method === 'POST') {
			state.news = body;
			return send(res, 204);
		}
		if (path === '/__fake/changelog' && req.method === 'POST') {
			state.changelog = Array.isArray(body) ? body : [];
			return send(res, 204);
		}
		if (path === '/__fake/faults' && req.method === 'DELETE') {
			control.faults.length = 0;
			return send(res, 204);
		}
		return false;
	}
	// ---- end of the control routes of the account page, the board and the legal texts ----

	const server = await serve({ host: options.host, port: options.port, name: 'api' }, handle);
	base = server.url;
	return { ...server, accounts, state, log, termsVersion, requests };
}
