// Shared reading and checking of the message catalogue (ui/messages/).
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

export const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');
export const messagesDir = join(uiDir, 'messages');
export const locales = ['en', 'de', 'fr', 'es'];

const readJson = (path) => JSON.parse(readFileSync(path, 'utf8'));
export const loadKeys = () => readJson(join(messagesDir, 'keys.json'));
export const loadFixedEnglish = () => readJson(join(messagesDir, 'fixed-en.json'));
export const localePath = (locale) => join(messagesDir, `${locale}.json`);
export const loadLocale = (locale) => (existsSync(localePath(locale)) ? readJson(localePath(locale)) : undefined);

export const paramsOf = (text) => [...new Set([...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]))].sort();

export const allowedTags = new Set(['p', 'b', 'strong', 'code', 'br', 'ul', 'li', 'a']);

/** Opening tags of an HTML text, as [name, attributes] pairs. */
export function tagsOf(text) {
	return [...text.matchAll(/<\s*([a-zA-Z0-9]+)([^>]*)>/g)].map((m) => [m[1].toLowerCase(), m[2]]);
}

function htmlProblems(text) {
	const problems = [];
	for (const [name, attrs] of tagsOf(text)) {
		if (!allowedTags.has(name)) problems.push(`tag <${name}> is not allowed`);
		if (/\son\w+\s*=/i.test(attrs) || /style\s*=/i.test(attrs))
			problems.push(`<${name}> carries script or style attributes`);
		if (name === 'a') {
			if (!/\starget="_blank"/.test(attrs)) problems.push('a link without target="_blank"');
			if (!/\srel="noopener noreferrer"/.test(attrs)) problems.push('a link without rel="noopener noreferrer"');
			const href = /\shref="([^"]*)"/.exec(attrs)?.[1];
			if (!href || !/^(https:|mailto:)/.test(href)) problems.push(`a link to "${href ?? ''}" is not https or mailto`);
		}
	}
	return problems;
}

const tagSignature = (text) =>
	tagsOf(text)
		.map(([name]) => name)
		.sort()
		.join(',');

/**
 * Problems of one locale's file against the key list (and, for HTML keys,
 * against the English markup). An empty list means the locale is complete.
 */
export function checkLocale(locale, options = {}) {
	const onDisk = !('texts' in options);
	const {
		keys = loadKeys(),
		texts = loadLocale(locale),
		english = loadLocale('en'),
		fixed = loadFixedEnglish()
	} = options;
	if (!texts) return [`${locale}: ${relative(uiDir, localePath(locale))} does not exist`];
	const problems = [];
	const say = (key, what) => problems.push(`${locale}: ${key}: ${what}`);
	for (const key of Object.keys(keys)) {
		if (!(key in texts)) say(key, 'missing');
	}
	for (const [key, text] of Object.entries(texts)) {
		const spec = keys[key];
		if (!spec) {
			say(key, 'not in keys.json');
			continue;
		}
		if (typeof text !== 'string' || text.trim() === '') {
			say(key, 'empty text');
			continue;
		}
		const params = paramsOf(text).join(',');
		if (params !== spec.params.join(',')) say(key, `parameters {${params}} instead of {${spec.params.join(',')}}`);
		if (spec.html) {
			for (const p of htmlProblems(text)) say(key, p);
			const base = english?.[key];
			if (locale !== 'en' && typeof base === 'string' && tagSignature(base) !== tagSignature(text))
				say(key, `markup <${tagSignature(text)}> differs from English <${tagSignature(base)}>`);
		} else if (tagsOf(text).some(([name]) => allowedTags.has(name))) {
			say(key, 'markup in a plain-text message');
		}
	}
	if (locale === 'en') {
		for (const [key, text] of Object.entries(fixed)) {
			if (key in texts && texts[key] !== text) say(key, `differs from the fixed text ${JSON.stringify(text)}`);
		}
	}
	if (onDisk && readFileSync(localePath(locale), 'utf8') !== formatLocale(texts))
		problems.push(`${locale}: file is not sorted one key per line (run scripts/format-messages.mjs)`);
	return problems;
}

/** The file layout of a locale: keys sorted, one per line. */
export function formatLocale(texts) {
	const lines = Object.keys(texts)
		.sort()
		.map((k) => `\t${JSON.stringify(k)}: ${JSON.stringify(texts[k])}`);
	return `{\n${lines.join(',\n')}\n}\n`;
}

// Keys built from a value: prefix and the values the views pass.
export const computedKeys = {
	mouse_recording_type_: ['button', 'move', 'scroll'],
	mouse_button_: ['left', 'middle', 'right', 'none'],
	mouse_move_type_: ['absolute', 'relative', 'none'],
	config_stt_provider_: ['parakeet', 'corvane_pro'],
	config_tts_provider_: [
		'corvane_pro',
		'edge_tts',
		'elevenlabs',
		'hume',
		'inworld',
		'openai',
		'openai_compatible',
		'pocket_tts',
		'xvasynth'
	],
	config_corvane_pro_tts_provider_: ['azure', 'inworld']
};

const skipDirs = new Set(['node_modules', '.svelte-kit', 'build', 'generated', 'messages', 'scripts', 'test-results']);

/** The UI's source files under `dir`, specs only when asked for. */
export function* sourceFiles(dir, { specs = false } = {}) {
	for (const name of readdirSync(dir)) {
		const path = join(dir, name);
		if (statSync(path).isDirectory()) {
			if (!skipDirs.has(name) && !name.startsWith('.')) yield* sourceFiles(path, { specs });
		} else if (/\.(svelte|ts|js|mjs)$/.test(name) && (specs || !/\.spec\.ts$/.test(name))) yield path;
	}
}

/** Keys the UI sources use: direct calls, bracket look-ups, imports, and key texts held as data. */
export function usedKeys(root = uiDir) {
	const found = new Map();
	const note = (key, file) => found.has(key) || found.set(key, relative(root, file));
	for (const file of sourceFiles(root)) {
		const src = readFileSync(file, 'utf8');
		// Only modules that import the catalogue can name its keys through `m` or `messages`.
		if (!src.includes('i18n')) continue;
		for (const m of src.matchAll(/(?<![.\w$])(?:m|messages)\s*(?:\?\.|\.)\s*([a-z][a-z0-9_]*)\b/g)) note(m[1], file);
		for (const m of src.matchAll(/(?<![.\w$])(?:m|messages)\s*\[\s*(['"`])([a-z][a-z0-9_]*)\1\s*\]/g)) note(m[2], file);
		for (const m of src.matchAll(
			/(?<![.\w$])(?:m|messages)\s*\[\s*(?:(['"`])([a-z][a-z0-9_]*)\1\s*\+|`([a-z][a-z0-9_]*)\$\{)/g
		)) {
			const prefix = m[2] ?? m[3];
			for (const value of computedKeys[prefix] ?? [`<unknown computed family ${prefix}>`]) note(prefix + value, file);
		}
		for (const m of src.matchAll(/import\s*\{([^}]*)\}\s*from\s*['"][^'"]*i18n\/messages(?:\.js)?['"]/g)) {
			for (const part of m[1].split(',')) {
				const name = part.trim().split(/\s+as\s+/)[0];
				if (name && name !== 'm' && name !== 'messages') note(name, file);
			}
		}
		for (const m of src.matchAll(/['"](slash_cmd_[a-z0-9_]+)['"]/g)) note(m[1], file);
	}
	return found;
}

/** Every problem of the catalogue: all locales, and keys the UI uses that the list lacks. */
export function catalogueProblems(only = locales) {
	const keys = loadKeys();
	const problems = only.flatMap((locale) => checkLocale(locale, { keys }));
	if (only === locales) {
		for (const [key, file] of usedKeys())
			if (!(key in keys)) problems.push(`ui: ${file} uses ${key}, which is not in keys.json`);
	}
	return problems;
}
