#!/usr/bin/env node
// Rewrites locale files sorted, one key per line: node scripts/format-messages.mjs [locale ...]
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { formatLocale, localePath, locales } from './catalogue.mjs';

for (const locale of process.argv.slice(2).length ? process.argv.slice(2) : locales) {
	const path = localePath(locale);
	if (existsSync(path)) writeFileSync(path, formatLocale(JSON.parse(readFileSync(path, 'utf8'))));
}
