#!/usr/bin/env node
// Writes texts from the authoring tables (messages/tables/<locale>/*.txt) into messages/<locale>.json.
// Table lines: "[prefix]" sets the key prefix for the lines below; "suffix = text" (an empty suffix names the prefix
// itself); "\n" in a text is a line break.
// Entries of the JSON file that no table names are kept, so texts edited in the JSON stay.
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
	formatLocale,
	loadFixedEnglish,
	loadKeys,
	loadLocale,
	localePath,
	locales,
	messagesDir
} from './catalogue.mjs';

export function readTables(locale) {
	const dir = join(messagesDir, 'tables', locale);
	const texts = {};
	const errors = [];
	if (!existsSync(dir)) return { texts, errors };
	for (const name of readdirSync(dir)
		.filter((n) => n.endsWith('.txt'))
		.sort()) {
		let prefix = '';
		readFileSync(join(dir, name), 'utf8')
			.split('\n')
			.forEach((line, i) => {
				if (!line.trim() || line.startsWith('#')) return;
				const section = /^\[([a-z0-9_]*)\]\s*$/.exec(line);
				if (section) return void (prefix = section[1]);
				const entry = /^([a-z0-9_]*)\s*=\s?(.*)$/.exec(line);
				if (!entry) return void errors.push(`${name}:${i + 1}: not "key = text"`);
				const key = prefix + entry[1];
				if (!key) return void errors.push(`${name}:${i + 1}: no key`);
				if (key in texts) errors.push(`${name}:${i + 1}: ${key} given twice`);
				texts[key] = entry[2].replace(/\\n/g, '\n').trimEnd();
			});
	}
	return { texts, errors };
}

const wanted = process.argv.slice(2).length ? process.argv.slice(2) : locales;
const keys = loadKeys();
let failed = false;
for (const locale of wanted) {
	const { texts, errors } = readTables(locale);
	if (locale === 'en') {
		for (const [key, text] of Object.entries(loadFixedEnglish())) {
			if (key in texts && texts[key] !== text) errors.push(`${key}: the table differs from fixed-en.json`);
			texts[key] = text;
		}
	}
	for (const key of Object.keys(texts)) if (!(key in keys)) errors.push(`${key}: not in keys.json`);
	if (errors.length) {
		failed = true;
		console.error(errors.map((e) => `${locale}: ${e}`).join('\n'));
		continue;
	}
	const merged = { ...(loadLocale(locale) ?? {}), ...texts };
	writeFileSync(localePath(locale), formatLocale(merged));
	console.log(`${locale}: ${Object.keys(merged).length} of ${Object.keys(keys).length} keys`);
}
process.exit(failed ? 1 : 0);
