import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import type { HudProfile, HudProfileState } from '$lib/platform/core/records/settings';
import { createHudEditor, newProfileName, obsAddress, type HudCore } from './hudProfiles';

const profile = (id: string, patch: Partial<HudProfile> = {}): HudProfile =>
	({
		id,
		name: id.toUpperCase(),
		is_default: id === 'd',
		configs: [],
		style: { font_size: 14 },
		chat: { align: 'bottom', x: 1 },
		info: { align: 'top', x: 2 },
		user_name: '',
		...patch
	}) as HudProfile;

const stateOf = (profiles: HudProfile[], patch: Partial<HudProfileState> = {}): HudProfileState => ({
	profiles,
	active_profile_id: 'd',
	preview_profile_id: null,
	hud_available: true,
	...patch
});

function setup(initial = stateOf([profile('d'), profile('a'), profile('b')])) {
	const puts: { id: string; body: HudProfile; at: number }[] = [];
	const saving: boolean[] = [];
	let stored = initial;
	let failNext = false;
	const core: HudCore = {
		getHudProfiles: async () => stored,
		createHudProfile: async (body) => {
			stored = stateOf([...stored.profiles, profile('n', { name: body.name })]);
			return stored;
		},
		updateHudProfile: async (id, body) => {
			puts.push({ id, body, at: Date.now() });
			if (failNext) {
				failNext = false;
				throw new Error('refused');
			}
			stored = { ...stored, profiles: stored.profiles.map((p) => (p.id === id ? body : p)) };
			return stored;
		},
		deleteHudProfile: async (id) => {
			stored = { ...stored, profiles: stored.profiles.filter((p) => p.id !== id) };
			return stored;
		},
		setHudProfilePreview: async (id, enabled) => {
			stored = { ...stored, preview_profile_id: enabled ? id : null };
			return stored;
		}
	};
	const handlers: ((message: { state: HudProfileState }) => void)[] = [];
	const ws = {
		addCommandHandler: (_: string, h: (message: { state: HudProfileState }) => void) => handlers.push(h),
		removeCommandHandler: (_: string, h: (message: { state: HudProfileState }) => void) =>
			handlers.splice(handlers.indexOf(h), 1)
	};
	const editor = createHudEditor({ core, ws, onsaving: (busy) => saving.push(busy), newName: (n) => `Profile ${n}` });
	return {
		editor,
		puts,
		saving,
		handlers,
		send: (state: HudProfileState) => handlers.forEach((h) => h({ state })),
		failNext: () => (failNext = true),
		stored: () => stored
	};
}

const selected = (editor: ReturnType<typeof setup>['editor']) => {
	const view = get(editor.view);
	return view.state?.profiles.find((p) => p.id === view.selected);
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('HUD profile editor', () => {
	it('a slider dragged from 14 to 20 sends one update, 350 ms after the last step', async () => {
		const { editor, puts } = setup();
		editor.start();
		await vi.advanceTimersByTimeAsync(0);
		await editor.select('a');
		const start = Date.now();
		for (let size = 15; size <= 20; size++) {
			editor.edit((p) => (p.style.font_size = size));
			await vi.advanceTimersByTimeAsync(50);
		}
		expect(puts).toHaveLength(0);
		await vi.advanceTimersByTimeAsync(350);
		expect(puts).toHaveLength(1);
		expect(puts[0]).toMatchObject({ id: 'a', body: { style: { font_size: 20 } } });
		expect(puts[0].at - start).toBe(250 + 350);
	});

	it('an edit of A, then choosing B, sends A before B is selected', async () => {
		const { editor, puts } = setup();
		editor.start();
		await vi.advanceTimersByTimeAsync(0);
		await editor.select('a');
		editor.edit((p) => (p.name = 'Alpha'));
		const choosing = editor.select('b');
		expect(puts.map((p) => p.id)).toEqual(['a']);
		await choosing;
		expect(get(editor.view).selected).toBe('b');
		editor.edit((p) => (p.name = 'Beta'));
		// Another profile's pending save goes out first, at once.
		await editor.select('a');
		expect(puts.map((p) => [p.id, p.body.name])).toEqual([
			['a', 'Alpha'],
			['b', 'Beta']
		]);
	});

	it('a state from the core while typing keeps the typed name and takes the new placement', async () => {
		const { editor, send, stored } = setup();
		editor.start();
		await vi.advanceTimersByTimeAsync(0);
		await editor.select('a');
		editor.edit((p) => {
			p.name = 'Typed';
			p.chat.align = 'center';
		});
		const moved = stored().profiles.map((p) =>
			p.id === 'a' ? ({ ...p, chat: { align: 'bottom', x: 99 } } as HudProfile) : p
		);
		send(stateOf(moved));
		expect(selected(editor)).toMatchObject({ name: 'Typed', chat: { align: 'center', x: 99 } });
	});

	it('the saving count stays on until the last write ended, also a failed one, which stays pending', async () => {
		const { editor, saving, failNext, send, puts, stored } = setup();
		editor.start();
		await vi.advanceTimersByTimeAsync(0);
		await editor.select('a');
		failNext();
		editor.edit((p) => (p.name = 'Kept'));
		await vi.advanceTimersByTimeAsync(350);
		expect(saving).toEqual([true, false]);
		// The core's next state cannot undo the edit, and leaving sends it again.
		send(stored());
		expect(selected(editor)?.name).toBe('Kept');
		editor.end();
		await vi.advanceTimersByTimeAsync(0);
		expect(puts.map((p) => p.body.name)).toEqual(['Kept', 'Kept']);
	});

	it('leaving removes the handler, sends the pending change and ends the preview', async () => {
		const { editor, handlers, puts, stored } = setup();
		editor.start();
		await vi.advanceTimersByTimeAsync(0);
		await editor.select('a');
		await editor.togglePreview();
		expect(stored().preview_profile_id).toBe('a');
		await editor.select('b');
		expect(stored().preview_profile_id).toBe('b');
		editor.edit((p) => (p.user_name = 'Me'));
		editor.end();
		await vi.advanceTimersByTimeAsync(0);
		expect(handlers).toHaveLength(0);
		expect(puts.at(-1)).toMatchObject({ id: 'b', body: { user_name: 'Me' } });
		expect(stored().preview_profile_id).toBeNull();
	});

	it('adding names from the count upward, selects the new one; deleting falls back to the active profile', async () => {
		const named = setup(
			stateOf([profile('d'), profile('a', { name: 'Profile 3' }), profile('b', { name: 'Profile 4' })])
		);
		named.editor.start();
		await vi.advanceTimersByTimeAsync(0);
		await named.editor.add();
		expect(selected(named.editor)?.name).toBe('Profile 5');
		await named.editor.remove('n');
		expect(get(named.editor.view).selected).toBe('d');
	});

	it('a chip click saves at once', async () => {
		const { editor, puts } = setup();
		editor.start();
		await vi.advanceTimersByTimeAsync(0);
		await editor.select('a');
		editor.toggleConfig('General');
		expect(puts).toHaveLength(1);
		expect(puts[0].body.configs).toEqual(['General']);
	});
});

describe('HUD helpers', () => {
	it.each([
		['', '', 'http://127.0.0.1:7862/obs'],
		['0.0.0.0', 0, 'http://127.0.0.1:7862/obs'],
		['192.168.1.5', 9000, 'http://192.168.1.5:9000/obs'],
		['hud.local', '8080', 'http://hud.local:8080/obs']
	])('host %s and port %s give %s', (host, port, address) => {
		expect(obsAddress(host, port)).toBe(address);
	});

	it.each([
		[['A', 'B', 'C'], 'Profile 4'],
		[['A', 'B', 'Profile 4'], 'Profile 5'],
		[['Profile 1', 'B'], 'Profile 3']
	])('with %o a new profile is named %s', (names, name) => {
		expect(
			newProfileName(
				names.map((n) => ({ name: n })),
				(n) => `Profile ${n}`
			)
		).toBe(name);
	});
});

describe('delete confirmation', () => {
	it('shows a name with markup as text', async () => {
		const { deleteConfirmBody } = await import('./deleteConfirm');
		const body = deleteConfirmBody('<img src=x onerror=alert(1)>');
		expect(body).toContain('&lt;img src=x onerror=alert(1)&gt;');
		expect(body).not.toContain('<img');
	});
});
