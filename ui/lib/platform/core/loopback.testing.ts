// A loopback HTTP server for the client's tests: records each request and answers as told.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface Seen {
	method: string;
	url: string;
	headers: IncomingMessage['headers'];
	body: string;
}

export type Handler = (seen: Seen, res: ServerResponse) => void;

export interface Loopback {
	base: string;
	seen: Seen[];
	handle(handler: Handler): void;
	close(): Promise<void>;
}

export const json =
	(status: number, body: unknown, statusText?: string): Handler =>
	(_seen, res) => {
		res.writeHead(status, statusText, { 'Content-Type': 'application/json' });
		res.end(body === undefined ? undefined : JSON.stringify(body));
	};

export async function startLoopback(): Promise<Loopback> {
	const seen: Seen[] = [];
	let handler: Handler = json(200, null);
	const server = createServer((req, res) => {
		const chunks: Buffer[] = [];
		req.on('data', (c: Buffer) => chunks.push(c));
		req.on('end', () => {
			const entry = {
				method: req.method ?? '',
				url: req.url ?? '',
				headers: req.headers,
				body: Buffer.concat(chunks).toString('latin1')
			};
			seen.push(entry);
			handler(entry, res);
		});
	});
	await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
	const { port } = server.address() as AddressInfo;
	return {
		base: `http://127.0.0.1:${port}`,
		seen,
		handle: (h) => {
			handler = h;
		},
		close: () =>
			new Promise<void>((resolve) => {
				server.closeAllConnections();
				server.close(() => resolve());
			})
	};
}
