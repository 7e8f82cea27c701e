import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { THEMES } from './themes';

// The script exactly as the shell ships it, run against a fresh document and a given storage.
const html = readFileSync(resolve(import.meta.dirname, '../../../app.html'), 'utf8');
const source = html.match(/<script id="prepaint-theme">([\s\S]*?)<\/script>/)?.[1] ?? '';
const prepaint = new Function('window', 'document', source) as (window: object, document: object) => void;

/** Records what the script does to the root element, with the colour text exactly as written. */
function fakeRoot() {
	const attributes: Record<string, string> = {};
	const classes = new Set<string>(['dark']);
	const style: Record<string, string> = {};
	return {
		attributes,
		classes,
		style,
		setAttribute: (name: string, value: string) => (attributes[name] = value),
		classList: { toggle: (name: string, on: boolean) => (on ? classes.add(name) : classes.delete(name)) }
	};
}

function run(stored: Record<string, string> | 'throws' | 'missing') {
	const root = fakeRoot();
	const storage = {
		getItem: (key: string) => {
			if (stored === 'throws') throw new DOMException('denied', 'SecurityError');
			return typeof stored === 'object' ? (stored[key] ?? null) : null;
		}
	};
	const win = stored === 'missing' ? {} : { localStorage: storage };
	prepaint(win, { documentElement: root });
	return {
		theme: root.attributes['data-theme'],
		dark: root.classes.has('dark'),
		scheme: root.style.colorScheme,
		background: root.style.backgroundColor
	};
}

const wintry = THEMES[0];

describe('pre-paint theme script', () => {
	it.each([
		['nothing stored', {}, 'wintry', 'dark'],
		['bare text without JSON quotes', { 'corvane-ix.theme': 'nosh' }, 'wintry', 'dark'],
		['stored JSON null', { 'corvane-ix.theme': 'null', 'corvane-ix.colorMode': 'null' }, 'wintry', 'dark'],
		['the JSON string of nosh', { 'corvane-ix.theme': '"nosh"' }, 'nosh', 'dark'],
		['"Light" with a capital', { 'corvane-ix.colorMode': '"Light"' }, 'wintry', 'dark'],
		['"LIGHT"', { 'corvane-ix.colorMode': '"LIGHT"' }, 'wintry', 'dark'],
		['"light" without a theme', { 'corvane-ix.colorMode': '"light"' }, 'wintry', 'light'],
		['an unknown id', { 'corvane-ix.theme': '"neon"' }, 'wintry', 'dark'],
		['an inherited property name', { 'corvane-ix.theme': '"constructor"' }, 'wintry', 'dark'],
		['a theme that is not a string', { 'corvane-ix.theme': '["nosh"]' }, 'wintry', 'dark'],
		['storage that throws', 'throws' as const, 'wintry', 'dark'],
		['no storage at all', 'missing' as const, 'wintry', 'dark']
	])('%s', (_name, stored, theme, mode) => {
		const expected = THEMES.find((t) => t.id === theme)!;
		expect(run(stored)).toEqual({
			theme,
			dark: mode === 'dark',
			scheme: mode,
			background: mode === 'dark' ? expected.antiFlashDark : expected.antiFlashLight
		});
	});

	it('paints the light wintry background with no dark class when only light is stored', () => {
		const result = run({ 'corvane-ix.colorMode': '"light"' });
		expect(result.background).toBe('oklch(97.59% 0 264.7deg)');
		expect(result.background).toBe(wintry.antiFlashLight);
		expect(result.dark).toBe(false);
	});

	it('knows exactly the ids of THEMES, each with its two colours', () => {
		const ids = [...source.matchAll(/^\s*(\w+): \[/gm)].map((m) => m[1]);
		expect(ids).toEqual(THEMES.map((t) => t.id));
		for (const t of THEMES) {
			expect(run({ 'corvane-ix.theme': JSON.stringify(t.id) }).background).toBe(t.antiFlashDark);
			expect(run({ 'corvane-ix.theme': JSON.stringify(t.id), 'corvane-ix.colorMode': '"light"' }).background).toBe(
				t.antiFlashLight
			);
		}
	});
});
