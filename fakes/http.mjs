// Shared plumbing of the local fakes: loopback servers, JSON answers, permissive CORS, HS256 tokens.
import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto';
import { createServer } from 'node:http';

export const randomId = (bytes = 16) => randomBytes(bytes).toString('hex');

export function uuid() {
	const h = randomBytes(16).toString('hex');
	return `${h.slice(0, 8)}-${h.slice(8, 12)}-4${h.slice(13, 16)}-a${h.slice(17, 20)}-${h.slice(20, 32)}`;
}

const b64url = (value) => Buffer.from(value).toString('base64url');

export function signJwt(payload, secret) {
	const head = b64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
	const body = b64url(JSON.stringify(payload));
	const mac = createHmac('sha256', secret).update(`${head}.${body}`).digest('base64url');
	return `${head}.${body}.${mac}`;
}

/** The payload of a well-signed, unexpired token, else null. */
export function verifyJwt(token, secret, now = Date.now()) {
	if (typeof token !== 'string') return null;
	const [head, body, mac] = token.split('.');
	if (!head || !body || !mac) return null;
	const expected = Buffer.from(createHmac('sha256', secret).update(`${head}.${body}`).digest('base64url'));
	const given = Buffer.from(mac);
	if (expected.length !== given.length || !timingSafeEqual(expected, given)) return null;
	let payload;
	try {
		payload = JSON.parse(Buffer.from(body, 'base64url').toString('utf8'));
	} catch {
		return null;
	}
	return typeof payload.exp === 'number' && payload.exp * 1000 > now ? payload : null;
}

export function bearer(req) {
	const header = req.headers['authorization'] ?? '';
	return header.startsWith('Bearer ') ? header.slice(7) : null;
}

function cors(req, res) {
	res.setHeader('Access-Control-Allow-Origin', req.headers.origin ?? '*');
	res.setHeader('Vary', 'Origin');
	res.setHeader('Access-Control-Allow-Methods', 'GET, POST, PUT, PATCH, DELETE, OPTIONS');
	res.setHeader(
		'Access-Control-Allow-Headers',
		req.headers['access-control-request-headers'] ?? 'authorization, apikey, content-type, x-client-info'
	);
	res.setHeader('Access-Control-Expose-Headers', 'x-supabase-api-version');
	res.setHeader('Access-Control-Max-Age', '600');
}

export function send(res, status, body, headers = {}) {
	if (status === 204 || body === undefined) {
		res.writeHead(status, headers).end();
		return;
	}
	res.writeHead(status, { 'Content-Type': 'application/json', ...headers }).end(JSON.stringify(body));
}

export function redirect(res, location) {
	res.writeHead(302, { Location: location }).end();
}

export async function readBody(req) {
	const chunks = [];
	for await (const chunk of req) chunks.push(chunk);
	return Buffer.concat(chunks);
}

export async function readJson(req) {
	const raw = (await readBody(req)).toString('utf8');
	if (!raw) return {};
	try {
		const value = JSON.parse(raw);
		return value && typeof value === 'object' ? value : {};
	} catch {
		return {};
	}
}

/** Multipart bodies through the platform's own parser. */
export async function readForm(req) {
	const body = await readBody(req);
	return new Response(body, { headers: { 'content-type': req.headers['content-type'] ?? '' } }).formData();
}

/** Appends a query parameter to an address that may already carry a query. */
export function withQuery(address, params) {
	const [base, fragment] = address.split('#');
	const joiner = base.includes('?') ? '&' : '?';
	const text = new URLSearchParams(params).toString();
	return `${base}${joiner}${text}${fragment !== undefined ? `#${fragment}` : ''}`;
}

/**
 * Starts a server on loopback. `handle(req, res, url)` answers a request or returns false for a 404.
 * Resolves with {url, port, close}.
 */
export function serve({ host = '127.0.0.1', port = 0, name }, handle) {
	const server = createServer(async (req, res) => {
		cors(req, res);
		if (req.method === 'OPTIONS') {
			res.writeHead(204).end();
			return;
		}
		const url = new URL(req.url ?? '/', 'http://fake');
		try {
			if ((await handle(req, res, url)) === false) send(res, 404, { error: 'not_found', message: 'Not found' });
		} catch (error) {
			send(res, 500, { error: 'internal', message: String(error?.message ?? error) });
		}
	});
	return new Promise((resolve, reject) => {
		server.once('error', reject);
		server.listen(port, host, () => {
			const address = server.address();
			const shown = host.includes(':') ? `[${host}]` : host;
			resolve({
				name,
				port: address.port,
				url: `http://${shown}:${address.port}`,
				close: () =>
					new Promise((done) => {
						server.closeAllConnections?.();
						server.close(() => done());
					})
			});
		});
	});
}

export function isLoopback(host) {
	return host === 'localhost' || host === '::1' || /^127\.\d+\.\d+\.\d+$/.test(host);
}
