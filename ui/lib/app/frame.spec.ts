import { get, writable } from 'svelte/store';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { clientFeatures, embeddedMediaStore } from '$lib/features/media';
import { currentConfigDir } from '$lib/features/workspace';
import { secrets } from '$lib/features/settings';
import type { AppLoadCore } from './appLoad';
import { appLoad } from './appLoad';
import { animatesBetween, createPendingTour, editorLeftForSettings, queueTermsDialog } from './appFrame';
import { guardBackspace, trackFileDrag } from './frameGuards';
import { embeddableUrl } from '$lib/features/media';
import { rootLoad, type RootLoadDeps } from './rootLoad';

afterEach(() => {
	vi.useRealTimers();
	vi.restoreAllMocks();
});

describe('frame guards', () => {
	function drag(type: string, files: boolean) {
		const event = new Event(type, { bubbles: true });
		Object.defineProperty(event, 'dataTransfer', { value: { types: files ? ['Files'] : ['text/plain'] } });
		return event;
	}

	it('tracks file drags through nested elements and ignores text drags', () => {
		const over = writable(false);
		const stop = trackFileDrag(document, over);
		document.dispatchEvent(drag('dragenter', false));
		expect(get(over)).toBe(false);
		document.dispatchEvent(drag('dragenter', true));
		document.dispatchEvent(drag('dragenter', true));
		document.dispatchEvent(drag('dragleave', true));
		expect(get(over)).toBe(true);
		document.dispatchEvent(drag('dragleave', true));
		document.dispatchEvent(drag('dragleave', true));
		expect(get(over)).toBe(false);
		document.dispatchEvent(drag('dragenter', true));
		expect(get(over)).toBe(true);
		document.dispatchEvent(drag('drop', true));
		expect(get(over)).toBe(false);
		stop();
		document.dispatchEvent(drag('dragenter', true));
		expect(get(over)).toBe(false);
	});

	it.each([
		['<input>', true],
		['<input readonly>', false],
		['<input disabled>', false],
		['<textarea></textarea>', true],
		['<div contenteditable="true"></div>', true],
		['<button>x</button>', false],
		['<div></div>', false]
	])('Backspace in %s keeps its default: %s', (html, allowed) => {
		const stop = guardBackspace(window);
		document.body.innerHTML = html;
		const target = document.body.firstElementChild as HTMLElement;
		if (target.hasAttribute('contenteditable')) Object.defineProperty(target, 'isContentEditable', { value: true });
		const event = new KeyboardEvent('keydown', { key: 'Backspace', bubbles: true, cancelable: true });
		target.dispatchEvent(event);
		expect(event.defaultPrevented).toBe(!allowed);
		stop();
	});
});

describe('root load', () => {
	function deps(over: Partial<RootLoadDeps> = {}): RootLoadDeps {
		return {
			routeId: '/(app)/settings',
			pageHostname: 'box.lan',
			setBase: vi.fn(),
			ping: vi.fn(async () => Promise.reject(new Error('refused'))),
			fetch: vi.fn(async () => new Response('{}')),
			apiBase: '',
			redirectToStart: () => {
				throw new Error('redirect /');
			},
			...over
		};
	}

	it('sends every route but the start page to "/" when no core answers', async () => {
		vi.spyOn(console, 'error').mockImplementation(() => {});
		await expect(rootLoad(deps())).rejects.toThrow('redirect /');
		await expect(rootLoad(deps({ routeId: '/' }))).resolves.toEqual({ isConnectedToCore: false, appMetadata: null });
	});

	it('takes the features, the media list and the metadata from the web API', async () => {
		const body = {
			features: { show_videos: true, show_tour_guide: true },
			media: [{ id: 'intro', url: 'https://player.vimeo.com/video/1', type: 'video', platform: 'vimeo' }],
			metadata: { aptabaseHost: 'h' }
		};
		const fetch = vi.fn(async () => new Response(JSON.stringify(body)));
		const result = await rootLoad(
			deps({ ping: vi.fn(async () => ({ state: 'ready' })), fetch, apiBase: 'https://api.x' })
		);
		expect(result).toEqual({ isConnectedToCore: true, appMetadata: { aptabaseHost: 'h' } });
		expect(fetch).toHaveBeenCalledWith('https://api.x/api/v1/media', {
			headers: { 'Content-Type': 'application/json' }
		});
		expect(get(clientFeatures)).toEqual({ showVideos: true, showTourGuide: true });
		expect(Object.keys(get(embeddedMediaStore))).toEqual(['intro']);
	});

	it('leaves the features alone when the web API fails or answers badly', async () => {
		vi.spyOn(console, 'error').mockImplementation(() => {});
		clientFeatures.set({ showVideos: true, showTourGuide: true });
		const ready = vi.fn(async () => ({ state: 'ready' }));
		for (const fetch of [
			vi.fn(async () => new Response('nope', { status: 500 })),
			vi.fn(async () => new Response('<html>')),
			vi.fn(async () => Promise.reject(new TypeError('offline')))
		]) {
			expect((await rootLoad(deps({ ping: ready, fetch, apiBase: 'https://api.x' }))).appMetadata).toBeNull();
		}
		expect(get(clientFeatures)).toEqual({ showVideos: true, showTourGuide: true });
	});
});

describe('app layout load', () => {
	function core(calls: string[], over: Partial<AppLoadCore> = {}): AppLoadCore {
		const step =
			<T>(name: string, value: T) =>
			async () => {
				calls.push(name);
				return value;
			};
		return {
			getConfigDirs: step('getConfigDirs', {
				current_config_dir: { name: 'General', is_default: true, is_deleted: false },
				config_dirs: [
					{ name: 'General', is_default: true, is_deleted: false },
					{ name: 'Archive', is_default: false, is_deleted: true }
				]
			}) as never,
			getSystemInfo: step('getSystemInfo', { os: 'Windows', core: { version: '3.2.15' } }) as never,
			getSecrets: step('getSecrets', { openai: 'k' }),
			getSettings: step('getSettings', { spoken_language: 'de', voice_activation: { enabled: true } }) as never,
			getDefaultsConfig: step('getDefaultsConfig', { d: 1 }),
			getMicStatus: vi.fn(async () => Promise.reject(new Error('no mic'))),
			...over
		};
	}
	const services = () => ({
		setCloudBaseUrl: vi.fn(),
		startUsageEvents: vi.fn(),
		sendUsageEvent: vi.fn(),
		initErrorReporting: vi.fn(async () => Promise.reject(new Error('x')))
	});

	it('reads the core in its fixed order, drops deleted configurations and survives the optional failures', async () => {
		vi.spyOn(console, 'error').mockImplementation(() => {});
		const calls: string[] = [];
		const extra = services();
		const result = await appLoad(async () => ({ appMetadata: { aptabaseDisableTracking: true } }), core(calls), extra);
		expect(calls).toEqual(['getConfigDirs', 'getSystemInfo', 'getSecrets', 'getSettings', 'getDefaultsConfig']);
		expect(result.configDirs.map((d) => d.name)).toEqual(['General']);
		expect(get(currentConfigDir)?.name).toBe('General');
		expect(get(secrets)).toEqual({ openai: 'k' });
		expect(extra.startUsageEvents).not.toHaveBeenCalled();
		expect(extra.sendUsageEvent).toHaveBeenCalledWith('App load', { voiceActivation: true });
		expect(extra.setCloudBaseUrl).toHaveBeenCalledWith('');
	});

	it('fails the load when one of the first five calls fails', async () => {
		const calls: string[] = [];
		const failing = core(calls, { getSecrets: async () => Promise.reject(new Error('Service Unavailable')) });
		await expect(appLoad(async () => ({}), failing, services())).rejects.toThrow('Service Unavailable');
		expect(calls).toEqual(['getConfigDirs', 'getSystemInfo']);
	});
});

describe('app frame', () => {
	it.each([
		['/configs/General/edit/Clippy', '/settings', true],
		['/configs/General', '/settings', true],
		['/settings', '/settings', false],
		['/configs/General', '/configs/Star Citizen', false],
		[undefined, '/configs/General', false],
		[undefined, '/settings', true]
	])('from %s to %s animates: %s', (from, to, animates) => {
		expect(animatesBetween(from, to)).toBe(animates);
	});

	it.each([
		['/configs/General/edit/Clippy?tab=tts', '/settings?tab=secrets', '/configs/General/edit/Clippy?tab=tts'],
		['/configs/General', '/settings', null],
		['/configs/General/edit/Clippy', '/configs/General', null],
		['/settings?tab=general', '/settings?tab=sound', null]
	])('leaving %s for %s remembers the editor: %s', (from, to, remembered) => {
		const url = (path: string) => new URL(path, 'http://127.0.0.1');
		expect(editorLeftForSettings(url(from), url(to))).toBe(remembered);
	});

	it('queues the terms dialog again until it is answered true', () => {
		vi.useFakeTimers();
		const trigger = vi.fn();
		queueTermsDialog(trigger);
		vi.advanceTimersByTime(249);
		expect(trigger).not.toHaveBeenCalled();
		vi.advanceTimersByTime(1);
		trigger.mock.calls[0][0].response(false);
		vi.advanceTimersByTime(250);
		expect(trigger).toHaveBeenCalledTimes(2);
		trigger.mock.calls[1][0].response(true);
		vi.advanceTimersByTime(1000);
		expect(trigger).toHaveBeenCalledTimes(2);
	});

	it('runs the pending tour once, and only when the page may be shown', async () => {
		vi.useFakeTimers();
		localStorage.setItem('corvane-ix.pendingTour', 'true');
		let checked = false;
		let signed = false;
		const startTour = vi.fn();
		const tour = createPendingTour({
			storage: localStorage,
			key: 'corvane-ix.pendingTour',
			isMaster: () => true,
			signedIn: () => signed,
			sessionChecked: () => checked,
			releaseNotesChecked: async () => {},
			startTour
		});
		tour.tryStart();
		checked = true;
		tour.tryStart();
		expect(localStorage.getItem('corvane-ix.pendingTour')).toBe('true');
		signed = true;
		tour.tryStart();
		tour.tryStart();
		expect(localStorage.getItem('corvane-ix.pendingTour')).toBeNull();
		await vi.advanceTimersByTimeAsync(250);
		expect(startTour).toHaveBeenCalledOnce();
	});

	it.each([
		['https://www.youtube.com/embed/x', 'https://www.youtube.com/embed/x'],
		['http://www.youtube.com/embed/x', null],
		['javascript:alert(1)', null],
		['data:text/html,<script>1</script>', null],
		['not a url', null]
	])('embeds the player %s as %s', (url, expected) => {
		expect(embeddableUrl(url)).toBe(expected);
	});
});
