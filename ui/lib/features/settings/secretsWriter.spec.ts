import { describe, expect, it, vi } from 'vitest';
import { get, writable } from 'svelte/store';
import { ApiError } from '$lib/platform/core';
import type { SecretsMap } from '$lib/platform/core/records/settings';
import { createSecretsWriter } from './secretsWriter';

function apiError(status: number, body: unknown, message: string) {
	return new ApiError(
		{ method: 'POST', url: '/secrets' },
		{ url: 'http://core/secrets', ok: false, status, statusText: status === 418 ? "I'm a teapot" : '', body },
		message
	);
}

/** A core keeping its own map, which the WebSocket may change behind the UI's back. */
function fakeCore(initial: SecretsMap) {
	const state = { map: { ...initial }, failPost: null as unknown, open: 0, maxOpen: 0 };
	const posted: SecretsMap[] = [];
	const toasts: string[] = [];
	const secrets = writable<SecretsMap>({ ...initial });
	const writer = createSecretsWriter({
		getSecrets: async () => ({ ...state.map }),
		postSecrets: async (map) => {
			state.open += 1;
			state.maxOpen = Math.max(state.maxOpen, state.open);
			await new Promise((resolve) => setTimeout(resolve, 5));
			state.open -= 1;
			if (state.failPost) throw state.failPost;
			posted.push(map);
			state.map = { ...map };
		},
		secrets,
		toastError: (message) => toasts.push(message)
	});
	return { state, posted, toasts, secrets, writer };
}

describe('the secrets writer', () => {
	it('keeps a secret the core got meanwhile, and posts one commit at a time', async () => {
		const core = fakeCore({ openai: 'sk-old' });
		// The sign-in handed the core its device token over the WebSocket; the UI's copy does not know it.
		core.state.map.corvane_pro = 'device-token';
		const results = await Promise.all([
			core.writer.commitSecrets({ openai: 'sk-new' }),
			core.writer.commitSecrets({ groq: ' gsk with blanks ' })
		]);
		expect(results).toEqual([true, true]);
		expect(core.state.maxOpen).toBe(1);
		expect(core.posted.at(-1)).toEqual({ openai: 'sk-new', corvane_pro: 'device-token', groq: ' gsk with blanks ' });
		expect(get(core.secrets)).toEqual(core.posted.at(-1));
	});

	it.each([
		['a detail', apiError(422, { detail: 'name is taken' }, 'Validation Error'), 'name is taken'],
		[
			'a body quoting the value',
			apiError(418, 'echo sk-secret-value', 'Generic Error: body: sk-secret-value'),
			"418 I'm a teapot"
		],
		['a network failure', new TypeError('Failed to fetch'), 'Connection failed']
	])('on %s toasts the core text only, never a value, and keeps the map', async (_case, error, text) => {
		const core = fakeCore({ openai: 'sk-old' });
		const console_ = vi.spyOn(console, 'error');
		core.state.failPost = error;
		await expect(core.writer.commitSecrets({ openai: 'sk-secret-value' })).resolves.toBe(false);
		expect(core.toasts).toEqual([`The secret was not saved: ${text}`]);
		expect(core.toasts.join()).not.toContain('sk-secret-value');
		expect(console_).not.toHaveBeenCalled();
		expect(get(core.secrets)).toEqual({ openai: 'sk-old' });
	});

	it('posts nothing when the core map cannot be read', async () => {
		const core = fakeCore({ openai: 'sk-old' });
		const writer = createSecretsWriter({
			getSecrets: () => Promise.reject(new TypeError('Failed to fetch')),
			postSecrets: async (map) => void core.posted.push(map),
			secrets: core.secrets,
			toastError: (message) => core.toasts.push(message)
		});
		await expect(writer.commitSecrets({ openai: 'x' })).resolves.toBe(false);
		expect(core.posted).toEqual([]);
	});
});
