#!/usr/bin/env node
// Checks the catalogue: node scripts/check-messages.mjs [locale ...]; exit code 1 on any problem.
import { catalogueProblems, locales } from './catalogue.mjs';

const wanted = process.argv.slice(2);
const unknown = wanted.filter((l) => !locales.includes(l));
if (unknown.length) {
	console.error(`unknown locale ${unknown.join(', ')}; expected one of: ${locales.join(', ')}`);
	process.exit(2);
}
const problems = catalogueProblems(wanted.length ? wanted : locales);
for (const p of problems) console.log(p);
console.log(problems.length ? `${problems.length} problems` : 'catalogue complete');
process.exit(problems.length ? 1 : 0);
