// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { checkLocale, loadKeys, loadFixedEnglish, locales, usedKeys } from '../../../scripts/catalogue.mjs';

const keys = loadKeys() as Record<string, { params: string[]; html: boolean }>;

describe('catalogue', () => {
	it('lists 1441 keys, 32 of them HTML', () => {
		expect(Object.keys(keys)).toHaveLength(1441);
		expect(Object.values(keys).filter((k) => k.html)).toHaveLength(32);
		expect(Object.keys(loadFixedEnglish()).every((k) => k in keys)).toBe(true);
	});

	it.each(locales as string[])('%s is complete and consistent', (locale) => {
		expect(checkLocale(locale)).toEqual([]);
	});

	it('has every key that the UI uses', () => {
		const missing = [...(usedKeys() as Map<string, string>)].filter(([key]) => !(key in keys));
		expect(missing).toEqual([]);
	});
});

describe('catalogue check', () => {
	const fixtureKeys = {
		hello: { params: ['name'], html: false },
		help: { params: [], html: true },
		save: { params: [], html: false }
	};
	const english = {
		hello: 'Hello {name}',
		help: '<p>See <a href="https://example.org" target="_blank" rel="noopener noreferrer" class="anchor">here</a>.</p>',
		save: 'Save'
	};
	const run = (texts: Record<string, string>, locale = 'de') =>
		checkLocale(locale, { keys: fixtureKeys, texts, english, fixed: { save: 'Save' } });

	it.each([
		['a missing key', { hello: 'Hallo {name}', help: english.help }, 'save: missing'],
		['an extra key', { ...english, extra: 'x' }, 'extra: not in keys.json'],
		['an empty text', { ...english, save: ' ' }, 'save: empty text'],
		['a wrong parameter', { ...english, hello: 'Hallo {nom}' }, 'hello: parameters {nom} instead of {name}'],
		['a foreign tag', { ...english, help: '<p>x<script>a()</script></p>' }, 'help: tag <script> is not allowed'],
		[
			'a link without rel',
			{ ...english, help: '<p><a href="https://x.org" target="_blank">x</a></p>' },
			'help: a link without rel="noopener noreferrer"'
		],
		[
			'a script link',
			{ ...english, help: '<p><a href="javascript:a()" target="_blank" rel="noopener noreferrer">x</a></p>' },
			'is not https or mailto'
		],
		[
			'markup unlike English',
			{ ...english, help: '<p>Siehe <b>hier</b>.</p>' },
			'help: markup <b,p> differs from English <a,p>'
		],
		['markup in plain text', { ...english, save: '<b>Save</b>' }, 'save: markup in a plain-text message']
	])('reports %s', (_what, texts, problem) => {
		expect(run(texts).join('\n')).toContain(problem);
	});

	it('holds English to the fixed texts', () => {
		expect(run({ ...english, save: 'Store' }, 'en')).toEqual(['en: save: differs from the fixed text "Save"']);
		expect(run(english, 'en')).toEqual([]);
	});
});

describe('key scan', () => {
	it('finds direct, bracket, imported, computed and data keys in modules that use the catalogue', () => {
		const root = mkdtempSync(join(tmpdir(), 'keys-'));
		try {
			mkdirSync(join(root, 'routes'));
			writeFileSync(
				join(root, 'routes', 'a.svelte'),
				"<script>import { m } from '$lib/kit/i18n/messages';</script>{m.cancel()} {m['save']()} {data.m.other()}"
			);
			writeFileSync(join(root, 'b.ts'), "import { legal_revision, close as shut } from '$lib/kit/i18n/messages';");
			writeFileSync(
				join(root, 'c.ts'),
				"import { messages } from '$lib/kit/i18n/messages';\nconst t = messages['mouse_button_' + b];\nconst cmds = [{ description: 'slash_cmd_clear' }];"
			);
			writeFileSync(join(root, 'd.ts'), 'const m = Math; m.max(1, 2);');
			const found = [...(usedKeys(root) as Map<string, string>).keys()].sort();
			expect(found).toEqual([
				'cancel',
				'close',
				'legal_revision',
				'mouse_button_left',
				'mouse_button_middle',
				'mouse_button_none',
				'mouse_button_right',
				'save',
				'slash_cmd_clear'
			]);
		} finally {
			rmSync(root, { recursive: true, force: true });
		}
	});
});
