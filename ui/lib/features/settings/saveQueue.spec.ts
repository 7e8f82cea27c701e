import { describe, expect, it } from 'vitest';
import { get } from 'svelte/store';
import { ApiError } from '$lib/platform/core';
import type { OtherLanguageChoice, OtherLanguageResult, Settings } from '$lib/platform/core/records/settings';
import { createSettingsSaver } from './saveQueue';
import { cancelTtsBindings, globalPttBindings } from './state';

const binding = (key: string) => ({ device: 'keyboard' as const, keys: [{ name: key }] });

function settingsObject(): Settings {
	return {
		spoken_language: 'en',
		other_language: null,
		debug_mode: false,
		cancel_tts_bindings: [binding('a')],
		global_ptt_bindings: []
	} as unknown as Settings;
}

function unprocessable(detail: string) {
	return new ApiError(
		{ method: 'POST', url: '/settings' },
		{ url: 'http://core/settings', ok: false, status: 422, statusText: '', body: { detail } },
		'Validation Error'
	);
}

/** A core that answers when the test says so, recording the order of what it received. */
function fakeCore() {
	const received: { op: string; body: unknown }[] = [];
	const pending: { resolve: (value: unknown) => void; reject: (error: unknown) => void }[] = [];
	const call = (op: string, body: unknown) =>
		new Promise((resolve, reject) => {
			received.push({ op, body });
			pending.push({ resolve, reject });
		});
	const toasts: string[] = [];
	const saver = createSettingsSaver({
		saveSettings: (body) => call('saveSettings', body),
		setOtherLanguage: (choice) => call('setOtherLanguage', choice) as Promise<OtherLanguageResult>,
		toastError: (message) => toasts.push(message)
	});
	const answer = async (value?: unknown) => {
		pending.shift()!.resolve(value);
		await new Promise((resolve) => setTimeout(resolve, 0));
	};
	const refuse = async (error: unknown) => {
		pending.shift()!.reject(error);
		await new Promise((resolve) => setTimeout(resolve, 0));
	};
	return { saver, received, toasts, answer, refuse };
}

describe('saveAllSettings', () => {
	it('posts the object as it is when each request goes out, one at a time, folding what comes meanwhile', async () => {
		const core = fakeCore();
		const settings = settingsObject();
		core.saver.use(settings);
		settings.debug_mode = true;
		const first = core.saver.saveAllSettings();
		settings.debug_mode = false;
		void core.saver.saveAllSettings();
		settings.streamer_mode = true;
		const last = core.saver.saveAllSettings();
		// Editing after the send does not change what was sent.
		settings.filler_responses = true;
		expect(core.received).toHaveLength(1);
		expect(core.received[0].body).toMatchObject({ debug_mode: true });
		expect(core.received[0].body).not.toHaveProperty('streamer_mode');

		await core.answer();
		await first;
		expect(core.received).toHaveLength(2);
		expect(core.received[1].body).toMatchObject({ debug_mode: false, streamer_mode: true, filler_responses: true });
		let ended = false;
		void last.then(() => (ended = true));
		await Promise.resolve();
		expect(ended).toBe(false);
		await core.answer();
		expect(ended).toBe(true);
	});

	it('lights the indicator while busy; a refusal toasts the core reason, keeps the change and skips the stores', async () => {
		const core = fakeCore();
		const settings = settingsObject();
		core.saver.use(settings);
		cancelTtsBindings.set([]);
		globalPttBindings.set([]);
		void core.saver.saveAllSettings();
		expect(get(core.saver.saving)).toBe(true);
		await core.refuse(unprocessable('port must be a number'));
		expect(get(core.saver.saving)).toBe(false);
		expect(core.toasts).toEqual(['Settings were not saved: port must be a number']);
		expect(get(cancelTtsBindings)).toEqual([]);

		settings.global_ptt_bindings = [binding('p')];
		void core.saver.saveAllSettings();
		await core.answer();
		expect(core.received[1].body).toMatchObject({ global_ptt_bindings: [binding('p')] });
		expect(get(cancelTtsBindings)).toEqual([binding('a')]);
		expect(get(globalPttBindings)).toEqual([binding('p')]);
		expect(core.toasts).toHaveLength(1);
	});

	it('follows a new object from the layout', async () => {
		const core = fakeCore();
		core.saver.use(settingsObject());
		const reloaded = { ...settingsObject(), debug_mode: true } as Settings;
		core.saver.use(reloaded);
		void core.saver.saveAllSettings();
		expect(core.received[0].body).toMatchObject({ debug_mode: true });
		await core.answer();
	});
});

describe('setOtherLanguage in line with the whole saves', () => {
	const choice = (code: string): OtherLanguageChoice => ({ code, name: code, english_name: code });
	const result = (code: string) => ({
		language: choice(code),
		stt_supported: true,
		inworld_supported: false,
		tts_provider: '',
		switched_corvanes: []
	});

	it.each([
		['a code of the seven', 'it', 'it', null],
		['a language outside them', 'sw', 'other', { code: 'sw' }]
	])('waits for the save in flight, and a save after it carries %s', async (_case, code, spoken, other) => {
		const core = fakeCore();
		const settings = settingsObject();
		core.saver.use(settings);
		void core.saver.saveAllSettings();
		const answer = core.saver.setOtherLanguage(choice(code));
		void core.saver.saveAllSettings();
		expect(core.received.map((r) => r.op)).toEqual(['saveSettings']);
		await core.answer();
		expect(core.received.map((r) => r.op)).toEqual(['saveSettings', 'setOtherLanguage']);
		await core.answer(result(code));
		await expect(answer).resolves.toMatchObject({ language: { code } });
		expect(core.received[2].op).toBe('saveSettings');
		expect(core.received[2].body).toMatchObject({ spoken_language: spoken });
		if (other) expect(core.received[2].body).toMatchObject({ other_language: other });
		else expect((core.received[2].body as Settings).other_language).toBeNull();
		await core.answer();
	});

	it('passes a failure on and leaves the object alone', async () => {
		const core = fakeCore();
		const settings = settingsObject();
		core.saver.use(settings);
		const outcome = expect(core.saver.setOtherLanguage(choice('sw'))).rejects.toThrow('offline');
		await core.refuse(new Error('offline'));
		await outcome;
		expect(settings.spoken_language).toBe('en');
		expect(core.toasts).toEqual([]);
	});
});
