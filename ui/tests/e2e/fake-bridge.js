// Init script for pages under test: stands in for the native window's bridge. A test sets canned answers
// with window.__FAKE_BRIDGE__.answer(cmd, value | {error} | {hold: true}) and fires events with .emit(event, payload);
// a held call stays open until .settle(cmd, value | {error}); every call is recorded in .calls. Only an object with
// the one key "error" is a rejection: answers such as the update status carry an "error" among other keys.
(() => {
	const answers = new Map();
	const listeners = new Map();
	const calls = [];
	const held = new Map();
	const rejects = (answer) =>
		answer !== null && typeof answer === 'object' && Object.keys(answer).length === 1 && 'error' in answer;
	const answered = (answer) => (rejects(answer) ? Promise.reject(answer.error) : Promise.resolve(answer));
	window.__FAKE_BRIDGE__ = {
		calls,
		answer(cmd, value) {
			answers.set(cmd, value);
		},
		settle(cmd, value) {
			for (const done of held.get(cmd) ?? []) done(answered(value));
			held.delete(cmd);
		},
		emit(event, payload) {
			for (const handler of listeners.get(event) ?? []) handler({ event, payload });
		}
	};
	window.__CORVANE_BRIDGE__ = {
		invoke(cmd, args = {}) {
			calls.push({ cmd, args });
			if (!answers.has(cmd)) return Promise.reject(`Command ${cmd} not found`);
			const answer = answers.get(cmd);
			if (answer && typeof answer === 'object' && answer.hold) {
				return new Promise((done) => held.set(cmd, [...(held.get(cmd) ?? []), done]));
			}
			return answered(answer);
		},
		listen(event, handler) {
			if (!listeners.has(event)) listeners.set(event, new Set());
			listeners.get(event).add(handler);
			return Promise.resolve(() => listeners.get(event)?.delete(handler));
		}
	};
})();
