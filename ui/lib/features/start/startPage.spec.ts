import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Settings } from '$lib/platform/core/records/settings';
import { createStartPage, type StartCore, type StartPageDeps } from './startPage';

const windowsReport = {
	platform_supported: false,
	microphone: 'granted',
	accessibility: 'granted',
	screen_recording: 'granted'
};

type Native = StartPageDeps['native'];

/** The native side of a page: in a browser by default, inside the window with `isWindow`. */
function native(over: Partial<Native> = {}) {
	return {
		isWindow: false,
		spawnCore: vi.fn(async (_port: number) => {}),
		coreExitStatus: vi.fn(async () => null),
		getPermissions: vi.fn(async () => ({ ...windowsReport })),
		...over
	} satisfies Native;
}
const inWindow = (over: Partial<Native> = {}) => native({ isWindow: true, ...over });

function settings(patch: Partial<Settings> = {}): Settings {
	return { spoken_language: 'en', star_citizen: { plays: false, game_path: '' }, ...patch } as Settings;
}

function fakeCore(over: Partial<Record<keyof StartCore, unknown>> = {}) {
	const core = {
		ping: vi.fn(async () => ({ state: 'ready' })),
		getStartupErrors: vi.fn(async () => []),
		getSecrets: vi.fn(async () => ({})),
		postSecrets: vi.fn(async () => null),
		getSettings: vi.fn(async () => settings()),
		saveSettings: vi.fn(async () => null),
		getConfigDirs: vi.fn(async () => ({ current_config_dir: { name: 'Star Citizen' } })),
		...over
	};
	return core as typeof core & StartCore;
}

function setup(over: Partial<StartPageDeps> = {}, core = fakeCore()) {
	const deps = {
		isConnectedToCore: false,
		native: native(),
		core,
		ws: { connect: vi.fn(), sendCommand: vi.fn() },
		session: { hasAccountRecord: () => false, accountName: () => '' },
		setBase: vi.fn(),
		navigate: vi.fn(),
		exitedHeadline: (code: string) => `stopped (code ${code})`,
		local: window.localStorage,
		session_storage: window.sessionStorage,
		clock: { now: () => 0, sleep: async () => {} },
		...over
	} satisfies StartPageDeps;
	return { deps, core, page: createStartPage(deps) };
}

beforeEach(() => {
	localStorage.clear();
	sessionStorage.clear();
	localStorage.setItem('corvane-ix.spokenLanguage', 'en');
	vi.spyOn(console, 'log').mockImplementation(() => {});
	vi.spyOn(console, 'warn').mockImplementation(() => {});
	vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('start page road', () => {
	it('with a ready core at load reads the settings and opens the current configuration, asking for the tour once', async () => {
		const { page, deps, core } = setup({ isConnectedToCore: true, native: inWindow() });
		await page.mount();
		expect(deps.native.getPermissions).not.toHaveBeenCalled();
		expect(deps.native.spawnCore).not.toHaveBeenCalled();
		expect(core.ping).not.toHaveBeenCalled();
		expect(deps.navigate).toHaveBeenCalledWith('/configs/Star%20Citizen');
		expect(localStorage.getItem('corvane-ix.regionConfigured')).toBe('true');
		expect(localStorage.getItem('corvane-ix.pendingTour')).toBe('true');
		expect(get(page).showConnectRow).toBe(false);
	});

	it.each([
		['a core found ready at load', true],
		['a core it waited for', false]
	])('keeps the splash until the page it opens has rendered, with %s', async (_name, isConnectedToCore) => {
		let rendered = () => {};
		const navigate = vi.fn(() => new Promise<void>((done) => (rendered = done)));
		const { page } = setup({ isConnectedToCore, navigate });
		const mounted = page.mount();
		await vi.waitFor(() => expect(navigate).toHaveBeenCalled());
		expect(get(page).busy).toBe(true);
		rendered();
		await mounted;
		expect(get(page).busy).toBe(false);
	});

	it('asks no tour when the first run finished before', async () => {
		localStorage.setItem('corvane-ix.regionConfigured', 'true');
		const { page } = setup({ isConnectedToCore: true });
		await page.mount();
		expect(localStorage.getItem('corvane-ix.pendingTour')).toBeNull();
	});

	it.each([
		['an open Star Citizen answer', 'en', null, settings({ star_citizen: { plays: null, game_path: '' } } as never)],
		['no spoken language chosen here', 'xx', null, settings()],
		['answers under way', 'en', '{"spoken":"de"}', settings()]
	])('holds the settings for the first-run questions with %s', async (_, stored, saved, answer) => {
		localStorage.setItem('corvane-ix.spokenLanguage', stored);
		if (saved) sessionStorage.setItem('corvane-ix.firstStartSetup', saved);
		const { page, deps } = setup({ isConnectedToCore: true }, fakeCore({ getSettings: vi.fn(async () => answer) }));
		await page.mount();
		expect(get(page).firstRunSettings).toEqual(answer);
		expect(deps.navigate).not.toHaveBeenCalled();
	});

	it('brings the core in line with the spoken language chosen on this machine, and keeps "other" from the core', async () => {
		localStorage.setItem('corvane-ix.spokenLanguage', 'fr');
		const first = setup({ isConnectedToCore: true });
		await first.page.mount();
		expect(first.core.saveSettings).toHaveBeenCalledWith(expect.objectContaining({ spoken_language: 'fr' }));

		const other = setup(
			{ isConnectedToCore: true },
			fakeCore({ getSettings: vi.fn(async () => settings({ spoken_language: 'other' })) })
		);
		await other.page.mount();
		expect(localStorage.getItem('corvane-ix.spokenLanguage')).toBe('other');
		expect(other.core.saveSettings).not.toHaveBeenCalled();
	});

	it('finishes without questions when the settings cannot be read', async () => {
		localStorage.removeItem('corvane-ix.spokenLanguage');
		const core = fakeCore({ getSettings: vi.fn(async () => Promise.reject(new Error('down'))) });
		const { page, deps } = setup({ isConnectedToCore: true }, core);
		await page.mount();
		expect(get(page).firstRunSettings).toBeNull();
		expect(deps.navigate).toHaveBeenCalledOnce();
	});

	it('inside the window starts the core on its port, then waits for it', async () => {
		const { page, deps, core } = setup({ native: inWindow() });
		await page.mount();
		expect(deps.native.spawnCore).toHaveBeenCalledWith(49111);
		expect(deps.setBase).toHaveBeenCalledWith('http://127.0.0.1:49111');
		expect(core.ping).toHaveBeenCalled();
		expect(deps.navigate).toHaveBeenCalled();
	});

	it('shows the permissions step instead of starting a core while a required permission is missing', async () => {
		const report = { ...windowsReport, platform_supported: true, accessibility: 'denied' };
		const { page, deps } = setup({ native: inWindow({ getPermissions: vi.fn(async () => report) }) });
		await page.mount();
		expect(get(page).permissionsPending).toBe(true);
		expect(deps.native.spawnCore).not.toHaveBeenCalled();
		await page.leavePermissions();
		expect(get(page).permissionsPending).toBe(false);
		expect(deps.native.spawnCore).toHaveBeenCalledWith(49111);
	});

	it('reports a failed start as plain text and leaves the connect row for a retry', async () => {
		const spawnCore = vi.fn(async () => Promise.reject('no sidecar <b>'));
		const { page, core } = setup({ native: inWindow({ spawnCore }) });
		await page.mount();
		expect(get(page)).toMatchObject({
			errorText: 'no sidecar <b>',
			errorIsHtml: false,
			busy: false,
			showConnectRow: true
		});
		expect(core.ping).not.toHaveBeenCalled();
	});

	it('stops at the first failed ping once the core has exited and shows its report as HTML', async () => {
		const coreExitStatus = vi.fn(async () => ({ code: null, output: ['<b>boom</b> & co'] }));
		const core = fakeCore({ ping: vi.fn(async () => Promise.reject(new Error('refused'))) });
		const { page } = setup({ native: inWindow({ coreExitStatus }) }, core);
		await page.mount();
		expect(core.ping).toHaveBeenCalledOnce();
		const view = get(page);
		expect(view.errorIsHtml).toBe(true);
		expect(view.errorText).toContain('stopped (code ?)');
		expect(view.errorText).toContain('&lt;b&gt;boom&lt;/b&gt; &amp; co');
		expect(view.busy).toBe(false);
	});

	it('in a browser only connects, never starts or asks for an exit report', async () => {
		const core = fakeCore({
			ping: vi.fn().mockRejectedValueOnce(new Error('refused')).mockResolvedValue({ state: 'ready' })
		});
		const { page, deps } = setup({}, core);
		await page.mount();
		expect(deps.native.spawnCore).not.toHaveBeenCalled();
		expect(deps.native.coreExitStatus).not.toHaveBeenCalled();
		expect(core.ping).toHaveBeenCalledTimes(2);
		expect(deps.navigate).toHaveBeenCalled();
	});
});

describe('missing secrets', () => {
	const errors = [
		{ error_type: 'missing_secret', secret_name: 'openai' },
		{ error_type: 'missing_secret', secret_name: 'openai' },
		{ error_type: 'other', secret_name: 'groq' },
		{ error_type: 'missing_secret', secret_name: '' },
		{ error_type: 'missing_secret', secret_name: 'mistral' }
	];

	it('asks once per missing secret and posts them merged into the whole map the core holds', async () => {
		const core = fakeCore({
			getStartupErrors: vi.fn(async () => errors),
			getSecrets: vi.fn(async () => ({ elevenlabs: 'kept', openai: 'old' }))
		});
		const { page, deps } = setup({}, core);
		await page.mount();
		expect(get(page).missingSecrets).toEqual({ openai: '', mistral: '' });
		expect(deps.navigate).not.toHaveBeenCalled();
		page.changeSecret('openai', 'sk-1');
		page.changeSecret('mistral', 'm-2');
		await page.continueWithSecrets();
		expect(core.postSecrets).toHaveBeenCalledWith({ elevenlabs: 'kept', openai: 'sk-1', mistral: 'm-2' });
		expect(deps.navigate).toHaveBeenCalledWith('/configs/Star%20Citizen');
		expect(core.getSettings).not.toHaveBeenCalled();
	});

	it('posts nothing when the stored map cannot be read, so no key is lost', async () => {
		const core = fakeCore({
			getStartupErrors: vi.fn(async () => errors),
			getSecrets: vi.fn(async () => Promise.reject(new Error('503')))
		});
		const { page, deps } = setup({}, core);
		await page.mount();
		page.changeSecret('openai', 'sk-1');
		await page.continueWithSecrets();
		expect(core.postSecrets).not.toHaveBeenCalled();
		expect(deps.navigate).not.toHaveBeenCalled();
		expect(get(page).missingSecrets.openai).toBe('sk-1');
	});
});
