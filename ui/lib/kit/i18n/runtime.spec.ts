// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { readFileSync } from 'node:fs';

const NAME = 'CORVANE_IX_LOCALE';
const german = JSON.parse(readFileSync(new URL('../../../messages/de.json', import.meta.url), 'utf8'));
const english = JSON.parse(readFileSync(new URL('../../../messages/en.json', import.meta.url), 'utf8'));

type Page = { cookie: string; written: string[]; reload: ReturnType<typeof vi.fn>; session: Map<string, string> };

/** A fresh runtime on a fake page whose cookie text is `cookie`. */
async function load(cookie = '', { refuseCookies = false } = {}) {
	vi.resetModules();
	const page: Page = { cookie, written: [], reload: vi.fn(), session: new Map() };
	vi.stubGlobal('document', {
		get cookie() {
			return page.cookie;
		},
		set cookie(value: string) {
			page.written.push(value);
			if (!refuseCookies) page.cookie = value.split(';')[0];
		}
	});
	vi.stubGlobal('window', {
		location: { reload: page.reload },
		sessionStorage: {
			getItem: (k: string) => page.session.get(k) ?? null,
			setItem: (k: string, v: string) => void page.session.set(k, v)
		}
	});
	const runtime = await import('./runtime');
	const msgs = await import('./messages');
	return { page, ...runtime, ...msgs };
}

afterEach(() => vi.unstubAllGlobals());

describe('getLocale', () => {
	it.each([
		['', 'en'],
		[`${NAME}=de`, 'de'],
		[`${NAME}=it`, 'en'],
		[`x${NAME}=de`, 'en'],
		[`a=1; ${NAME}=fr`, 'fr'],
		[`a=1; ${NAME}=es; b=2`, 'es'],
		[`${NAME}=it; ${NAME}=de`, 'en']
	])('cookie %j gives %s', async (cookie, locale) => {
		expect((await load(cookie)).getLocale()).toBe(locale);
	});

	it('answers "en" without a document', async () => {
		vi.resetModules();
		const { getLocale } = await import('./runtime');
		expect(getLocale()).toBe('en');
	});

	it('raises for an in-page locale outside the four', async () => {
		const { setLocale, getLocale } = await load();
		setLocale('it' as never);
		expect(() => getLocale()).toThrow('Invalid locale: it. Expected one of: en, de, fr, es');
	});

	it('prefers a valid cookie over the in-page locale', async () => {
		const { setLocale, getLocale, page } = await load('', { refuseCookies: true });
		setLocale('fr');
		expect(getLocale()).toBe('fr');
		page.cookie = `${NAME}=de`;
		// Read afresh once the current task is through.
		await Promise.resolve();
		expect(getLocale()).toBe('de');
	});
});

describe('setLocale', () => {
	it('writes exactly the session cookie and reloads once', async () => {
		const { setLocale, getLocale, page } = await load();
		setLocale('de');
		expect(page.written).toEqual([`${NAME}=de; path=/`]);
		expect(page.reload).toHaveBeenCalledTimes(1);
		expect(getLocale()).toBe('de');
	});
});

describe('messages', () => {
	it('answer the text of the locale, with parameters unescaped', async () => {
		const { legal_revision, m, open_folder } = await load();
		expect(legal_revision({ revision: 3, date: '2026-05-01' })).toBe('Version 3 of 2026-05-01');
		expect(legal_revision({ revision: 3, date: 'x' }, { locale: 'it' })).toBe('legal_revision');
		expect(m.legal_revision).toBe(legal_revision);
		expect(open_folder({ label: '<b>&' })).toBe('Open <b>&');
	});

	it('follow the locale cookie and the options locale', async () => {
		const { m } = await load(`${NAME}=de`);
		expect(m.cancel()).toBe(german.cancel);
		expect(m.cancel({}, { locale: 'en' })).toBe(english.cancel);
		expect(m.cancel({}, { locale: 'pt' })).toBe('cancel');
	});

	it('escape parameters of HTML messages', async () => {
		const { migration_notice_recommendation } = await load();
		const text = migration_notice_recommendation({ corvane: `<img src=x onerror="a()">&'` });
		expect(text).toContain('&lt;img src=x onerror=&quot;a()&quot;&gt;&amp;&#39;');
		expect(text).toContain('<strong>Restore</strong>');
	});
});

describe('syncLocale', () => {
	it.each([
		['it', false],
		[undefined, false],
		['en', false],
		['de', true]
	])('stored %j switches: %s', async (stored, switches) => {
		const { syncLocale, page } = await load();
		expect(syncLocale(stored)).toBe(switches);
		expect(page.reload).toHaveBeenCalledTimes(switches ? 1 : 0);
	});

	it('does not reload again when the cookie did not stick', async () => {
		const first = await load('', { refuseCookies: true });
		expect(first.syncLocale('de')).toBe(true);
		// The reloaded page keeps session storage but has no cookie.
		const second = await load('', { refuseCookies: true });
		second.page.session = first.page.session;
		expect(second.syncLocale('de')).toBe(false);
		expect(second.page.reload).not.toHaveBeenCalled();
	});

	it('switches again for a later, different choice', async () => {
		const { syncLocale, page } = await load();
		expect(syncLocale('de')).toBe(true);
		expect(syncLocale('fr')).toBe(true);
		expect(page.reload).toHaveBeenCalledTimes(2);
	});
});
