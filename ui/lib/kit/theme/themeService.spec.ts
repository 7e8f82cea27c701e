import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { THEMES } from '$lib/kit/theme/themes';

type Service = typeof import('./themeService');

/** A fresh copy of the service, as on a page load with this local storage. */
async function load(stored: Record<string, string> = {}): Promise<Service> {
	for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
	vi.resetModules();
	return import('./themeService');
}

/** The colour as the document reports it, since the DOM normalises colour text. */
function normalised(color: string): string {
	const probe = document.createElement('div');
	probe.style.backgroundColor = color;
	return probe.style.backgroundColor;
}

const root = document.documentElement;
const byId = (id: string) => THEMES.find((t) => t.id === id)!;

beforeEach(() => {
	localStorage.clear();
	root.removeAttribute('data-theme');
	root.removeAttribute('style');
	root.className = '';
});
afterEach(() => vi.unstubAllGlobals());

describe('theme service start', () => {
	it.each([
		['nothing stored', {}, 'wintry', 'dark'],
		[
			'a stored theme and light mode',
			{ 'corvane-ix.theme': '"nosh"', 'corvane-ix.colorMode': '"light"' },
			'nosh',
			'light'
		],
		['text that is not JSON', { 'corvane-ix.theme': 'nosh', 'corvane-ix.colorMode': 'light' }, 'wintry', 'dark'],
		['an id outside THEMES', { 'corvane-ix.theme': '"neon"' }, 'wintry', 'dark'],
		['"Light" with a capital', { 'corvane-ix.colorMode': '"Light"' }, 'wintry', 'dark']
	])('%s', async (_name, stored, theme, mode) => {
		const service = await load(stored);
		expect([get(service.theme), get(service.colorMode)]).toEqual([theme, mode]);
		expect(localStorage.getItem('corvane-ix.theme')).toBe(JSON.stringify(theme));
		expect(localStorage.getItem('corvane-ix.colorMode')).toBe(JSON.stringify(mode));
		expect(root.getAttribute('data-theme')).toBe(theme);
		expect(root.classList.contains('dark')).toBe(mode === 'dark');
		expect(root.style.colorScheme).toBe(mode);
		const t = byId(theme);
		expect(root.style.backgroundColor).toBe(normalised(mode === 'dark' ? t.antiFlashDark : t.antiFlashLight));
	});

	it('leaves the document alone without local storage', async () => {
		vi.stubGlobal('localStorage', undefined);
		vi.resetModules();
		const service = await import('./themeService');
		service.setColorMode('light');
		expect(get(service.colorMode)).toBe('light');
		expect(root.hasAttribute('data-theme')).toBe(false);
	});
});

describe('preview and commit', () => {
	it('a preview repaints at once but is stored only when committed', async () => {
		const service = await load();
		service.previewTheme('vintage');
		expect(get(service.effectiveTheme)).toBe('vintage');
		expect(root.getAttribute('data-theme')).toBe('vintage');
		expect(root.style.backgroundColor).toBe(normalised(byId('vintage').antiFlashDark));
		expect(localStorage.getItem('corvane-ix.theme')).toBe('"wintry"');

		service.commitThemePreview();
		expect([get(service.theme), get(service.themePreview)]).toEqual(['vintage', null]);
		expect(localStorage.getItem('corvane-ix.theme')).toBe('"vintage"');

		service.commitThemePreview();
		expect(get(service.theme)).toBe('vintage');
	});

	it('dropping a preview returns to the saved theme; the mode switch repaints', async () => {
		const service = await load({ 'corvane-ix.theme': '"rocket"' });
		service.previewTheme('mona');
		service.previewTheme(null);
		expect(root.getAttribute('data-theme')).toBe('rocket');
		service.setColorMode('light');
		expect(root.classList.contains('dark')).toBe(false);
		expect(root.style.backgroundColor).toBe(normalised(byId('rocket').antiFlashLight));
		expect(localStorage.getItem('corvane-ix.colorMode')).toBe('"light"');
	});

	it('an id set from outside THEMES takes the first theme colours', async () => {
		const service = await load();
		service.theme.set('neon');
		expect(root.getAttribute('data-theme')).toBe('neon');
		expect(root.style.backgroundColor).toBe(normalised(THEMES[0].antiFlashDark));
	});
});
