// Init script for pages under test: stands in for the native window's bridge. A test sets canned answers
// with window.__FAKE_BRIDGE__.answer(cmd, value | {error}) and fires events with .emit(event, payload);
// every call is recorded in .calls.
(() => {
	const answers = new Map();
	const listeners = new Map();
	const calls = [];
	window.__FAKE_BRIDGE__ = {
		calls,
		answer(cmd, value) {
			answers.set(cmd, value);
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
			return answer && typeof answer === 'object' && 'error' in answer
				? Promise.reject(answer.error)
				: Promise.resolve(answer);
		},
		listen(event, handler) {
			if (!listeners.has(event)) listeners.set(event, new Set());
			listeners.get(event).add(handler);
			return Promise.resolve(() => listeners.get(event)?.delete(handler));
		}
	};
})();
