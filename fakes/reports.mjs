// The local sinks of crash reports and usage events: what a build without outside services sends its reports
// and events to. Keeps everything it receives for tests and for a look by hand:
//
//   POST /api/{project}/envelope/       a crash-report envelope; its items are kept
//   POST /api/v0/event, /api/v0/events  one usage event or a list; the App-Key header and the body are kept
//   GET  /__fake/crash-reports          [{project, header, items: [{header, payload}]}], oldest first
//   GET  /__fake/usage-events           [{appKey, body}], one entry per event, oldest first
//   DELETE either list                  empties it
import { readBody, send, serve } from './http.mjs';

const parseJson = (text) => {
	try {
		return JSON.parse(text);
	} catch {
		return text;
	}
};

/** The items of an envelope: a header line, then per item a header line and its payload (`length` bytes when given). */
export function parseEnvelope(bytes) {
	let at = 0;
	const line = () => {
		const end = bytes.indexOf(0x0a, at);
		const stop = end === -1 ? bytes.length : end;
		const text = bytes.subarray(at, stop).toString('utf8');
		at = stop + 1;
		return text;
	};
	const header = parseJson(line());
	const items = [];
	while (at < bytes.length) {
		const itemHeader = parseJson(line());
		if (itemHeader === '') continue;
		let payload;
		if (typeof itemHeader?.length === 'number') {
			payload = bytes.subarray(at, at + itemHeader.length).toString('utf8');
			at += itemHeader.length + 1;
		} else {
			payload = line();
		}
		items.push({ header: itemHeader, payload: parseJson(payload) });
	}
	return { header, items };
}

/** Options: host, port. Resolves with {url, port, close, crashReports, usageEvents}. */
export async function startReportsFake(options = {}) {
	const crashReports = [];
	const usageEvents = [];

	async function handle(req, res, url) {
		const path = url.pathname;
		const envelope = path.match(/^\/api\/([^/]+)\/envelope\/?$/);
		if (req.method === 'POST' && envelope) {
			crashReports.push({ project: decodeURIComponent(envelope[1]), ...parseEnvelope(await readBody(req)) });
			return send(res, 200, {});
		}
		if (req.method === 'POST' && (path === '/api/v0/event' || path === '/api/v0/events')) {
			const body = parseJson((await readBody(req)).toString('utf8'));
			const appKey = req.headers['app-key'] ?? null;
			for (const event of Array.isArray(body) ? body : [body]) usageEvents.push({ appKey, body: event });
			return send(res, 200, {});
		}
		const list = { '/__fake/crash-reports': crashReports, '/__fake/usage-events': usageEvents }[path];
		if (list && req.method === 'GET') return send(res, 200, list);
		if (list && req.method === 'DELETE') {
			list.length = 0;
			return send(res, 204);
		}
		return false;
	}

	const server = await serve({ host: options.host, port: options.port, name: 'reports' }, handle);
	return { ...server, crashReports, usageEvents };
}
