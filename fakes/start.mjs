#!/usr/bin/env node
// Starts the local sign-in service and web API fakes on loopback:
//
//   node fakes/start.mjs [--port-auth N] [--port-api M] [--port-reports R] [--host 127.0.0.1] [--anon-key KEY]
//                        [--terms-accepted]
//
// Ports default to 54321, 54322 and 54323 (the sinks of crash reports and usage events), the addresses a UI build
// without configuration uses; 0 picks free ports. Prints one line per fake with its address, then runs until
// interrupted. Uploaded pictures are kept in the sign-in fake's public storage. --terms-accepted: new accounts have
// accepted the current terms.
import { startApiFake } from './api.mjs';
import { DEFAULT_ANON_KEY, startAuthFake } from './auth.mjs';
import { isLoopback } from './http.mjs';
import { startReportsFake } from './reports.mjs';

const args = process.argv.slice(2);
function option(name, fallback) {
	const at = args.indexOf(name);
	if (at === -1) return fallback;
	const value = args[at + 1];
	if (value === undefined) {
		console.error(`fakes: ${name} needs a value`);
		process.exit(2);
	}
	return value;
}

const host = option('--host', '127.0.0.1');
if (!isLoopback(host)) {
	console.error(`fakes: ${host} is not a loopback address`);
	process.exit(2);
}
const port = (name, fallback) => {
	const value = Number(option(name, String(fallback)));
	if (!Number.isInteger(value) || value < 0 || value > 65535) {
		console.error(`fakes: ${name} must be a port number`);
		process.exit(2);
	}
	return value;
};

const auth = await startAuthFake({ host, port: port('--port-auth', 54321), anonKey: option('--anon-key', DEFAULT_ANON_KEY) });
const reports = await startReportsFake({ host, port: port('--port-reports', 54323) });
const api = await startApiFake({
	host,
	port: port('--port-api', 54322),
	verifyAccessToken: auth.verifyAccessToken,
	onDeleteAccount: auth.deleteUser,
	storage: auth.storage,
	termsAccepted: args.includes('--terms-accepted'),
	metadata: { aptabaseHost: reports.url }
});
console.log(`sign-in service: ${auth.url}`);
console.log(`web API: ${api.url}`);
console.log(`e-mail links: ${auth.url}/__fake/outbox`);
console.log(`crash reports: ${reports.url}/__fake/crash-reports`);
console.log(`usage events: ${reports.url}/__fake/usage-events`);

const stop = async () => {
	await Promise.all([auth.close(), api.close(), reports.close()]);
	process.exit(0);
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
