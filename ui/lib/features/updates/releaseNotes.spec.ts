import { afterEach, describe, expect, it, vi } from 'vitest';
import { get, writable } from 'svelte/store';
import type { ModalEntry } from '$lib/kit/overlays';
import type { NewsAnswer, NewsItem } from '$lib/platform/webapi';
import { createReleaseNotes, releasesOf, type WhatsNewResponse } from './releaseNotes';
import { updateChannel, type UpdateNotes } from './state';

const release = (version: string): NewsItem => ({ kind: 'release', version, title: `v${version}` });
const note = (id: string): NewsItem => ({ kind: 'announcement', id, title: id });

interface Setup {
	news?: NewsAnswer | (() => Promise<NewsAnswer>);
	token?: string | null;
	answer?: WhatsNewResponse | null;
	lastSeen?: string | null;
	showNotes?: boolean;
	dismissed?: Record<string, true>;
	window?: boolean;
	channel?: string;
	dev?: boolean;
	changelogFails?: boolean;
}

function world(setup: Setup = {}) {
	const opened: ModalEntry[] = [];
	const queries: unknown[] = [];
	const stores = {
		lastSeenVersion: writable(setup.lastSeen ?? null),
		dismissed: writable<Record<string, true>>(setup.dismissed ?? {}),
		showReleaseNotes: writable(setup.showNotes ?? true),
		updateNotes: writable<UpdateNotes | null>(null)
	};
	const notes = createReleaseNotes({
		native: {
			isWindow: setup.window ?? false,
			appVersion: async () => '3.2.15',
			getUpdateStatus: async () => ({ channel: setup.channel ?? '', available: null, error: null })
		},
		bundledVersion: '3.2.15',
		accessToken: async () => (setup.token === undefined ? 'token' : setup.token),
		webApi: {
			news: async (_token, query) => {
				queries.push(query);
				const news = setup.news ?? { release: null, releases: [], announcements: [] };
				return typeof news === 'function' ? news() : news;
			},
			changelog: async (query) => {
				queries.push(query);
				if (setup.changelogFails) throw new Error('down');
				return [release('3.2.15')];
			}
		},
		isDevCore: async () => setup.dev ?? false,
		locale: () => 'de',
		openModal: (entry) => {
			opened.push(entry);
			entry.response?.(setup.answer === undefined ? { dismissed: [], hideReleaseNotes: false } : setup.answer);
		},
		...stores
	});
	return { notes, opened, queries, stores };
}

const metaOf = (entry: ModalEntry) =>
	entry.meta as { releases: NewsItem[]; announcements: NewsItem[]; manual: boolean };

afterEach(() => updateChannel.set(null));

describe('checkReleaseNotes', () => {
	const installed = { release: release('3.2.15'), releases: [release('3.2.15'), release('3.2.14')], announcements: [] };

	it.each([
		['a fresh install shows the installed release and marks it seen', { news: installed }, 2, 0, '3.2.15'],
		['the same version seen before shows nothing', { news: installed, lastSeen: '3.2.15' }, null, null, '3.2.15'],
		['an older seen version shows the new one', { news: installed, lastSeen: '3.2.9' }, 2, 0, '3.2.15'],
		[
			'notes switched off: announcements still show, releases do not',
			{ news: { ...installed, announcements: [note('a')] }, showNotes: false },
			0,
			1,
			null
		],
		[
			'dismissed announcements stay away',
			{ news: { release: null, announcements: [note('a'), note('b')] }, dismissed: { a: true as const } },
			0,
			1,
			null
		],
		['no session: nothing', { news: installed, token: null }, null, null, null]
	] as [string, Setup, number | null, number | null, string | null][])(
		'%s',
		async (_name, setup, releases, announcements, seen) => {
			const w = world(setup);
			await w.notes.checkReleaseNotes();
			const shown = w.opened[0] ? metaOf(w.opened[0]) : null;
			expect(shown && [shown.releases.length, shown.announcements.length, shown.manual]).toEqual(
				releases === null ? null : [releases, announcements, false]
			);
			expect(get(w.stores.lastSeenVersion)).toBe(seen);
		}
	);

	it('asks for the installed version, the release stage and the locale', async () => {
		const w = world({ window: true, channel: 'unstable' });
		await w.notes.checkReleaseNotes();
		expect(w.queries).toEqual([{ version: '3.2.15', stage: 'unstable', locale: 'de' }]);
	});

	it('"Don\'t show" and dismissed boxes: notes off, version seen, ids kept beside the old ones', async () => {
		const w = world({
			news: { ...installed, announcements: [note('a'), note('b')] },
			dismissed: { old: true },
			answer: { dismissed: ['b'], hideReleaseNotes: true }
		});
		await w.notes.checkReleaseNotes();
		expect([get(w.stores.showReleaseNotes), get(w.stores.lastSeenVersion), get(w.stores.dismissed)]).toEqual([
			false,
			'3.2.15',
			{ old: true, b: true }
		]);
	});

	it('runs once per page load', async () => {
		const w = world({ news: { release: null, announcements: [note('a')] }, answer: null });
		await Promise.all([w.notes.checkReleaseNotes(), w.notes.checkReleaseNotes()]);
		await w.notes.checkReleaseNotes();
		expect(w.opened).toHaveLength(1);
	});

	it('settles releaseNotesChecked only after a run, also after a failure', async () => {
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		let fail!: (error: Error) => void;
		const w = world({ news: () => new Promise((_resolve, reject) => (fail = reject)) });
		let settled = false;
		void w.notes.releaseNotesChecked.then(() => (settled = true));
		await new Promise((r) => setTimeout(r, 10));
		expect(settled).toBe(false);
		const run = w.notes.checkReleaseNotes();
		await vi.waitFor(() => expect(fail).toBeTypeOf('function'));
		expect(settled).toBe(false);
		fail(new Error('web API down'));
		await run;
		await w.notes.releaseNotesChecked;
		expect(error).toHaveBeenCalledWith('[news] start-up check failed', expect.any(Error));
	});

	it('an answer without an announcements list fails the check', async () => {
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		const w = world({ news: { release: release('3.2.15') } });
		await w.notes.checkReleaseNotes();
		expect([w.opened.length, error.mock.calls[0]?.[0]]).toEqual([0, '[news] start-up check failed']);
	});
});

describe('the notes of an available update', () => {
	it('are prepared only with a newer release, once per version, and once seen are not shown again', async () => {
		const w = world({ news: { releases: [release('3.3.0'), release('3.2.15')], announcements: [] } });
		await w.notes.showReleaseNotesFor('3.3.0');
		await w.notes.showReleaseNotesFor('3.3.0');
		expect(w.queries).toHaveLength(1);
		expect(get(w.stores.updateNotes)).toMatchObject({ version: '3.3.0', installed: '3.2.15' });
		await w.notes.openUpdateNotes();
		expect(w.opened[0].meta).toMatchObject({ announcements: [], manual: true, installed: '3.2.15' });
		expect(get(w.stores.lastSeenVersion)).toBe('3.3.0');
	});

	it('are not prepared when no release is newer than the running version', async () => {
		const w = world({ news: { releases: [release('3.2.15')], announcements: [] } });
		await w.notes.showReleaseNotesFor('3.3.0');
		expect(get(w.stores.updateNotes)).toBeNull();
	});
});

describe('stage and changelog', () => {
	it.each([
		["the stores' channel", { storeChannel: 'unstable' }, 'unstable'],
		[
			"the stores' production channel wins over a development core",
			{ storeChannel: 'production', dev: true },
			'production'
		],
		['inside the window, the native status', { window: true, channel: 'unstable' }, 'unstable'],
		['outside the window the native status is not asked', { channel: 'unstable' }, 'production'],
		['a development core without a channel', { dev: true }, 'unstable'],
		['nothing known', {}, 'production']
	] as [string, Setup & { storeChannel?: string; dev?: boolean }, string][])('%s', async (_name, setup, stage) => {
		updateChannel.set(setup.storeChannel ?? null);
		expect(await world(setup).notes.getReleaseStage()).toBe(stage);
	});

	it('loadChangelog asks with the limit and answers an empty list on failure', async () => {
		const w = world();
		expect(await w.notes.loadChangelog(20)).toHaveLength(1);
		expect(w.queries).toEqual([{ stage: 'production', locale: 'de', limit: 20 }]);
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		expect(await world({ changelogFails: true }).notes.loadChangelog()).toEqual([]);
		expect(error).toHaveBeenCalledWith('[news] changelog failed', expect.any(Error));
	});
});

it('releasesOf takes the list, else the one release, else nothing', () => {
	expect(releasesOf({ releases: [release('2')], release: release('1') })).toEqual([release('2')]);
	expect(releasesOf({ release: release('1') })).toEqual([release('1')]);
	expect(releasesOf({})).toEqual([]);
});
