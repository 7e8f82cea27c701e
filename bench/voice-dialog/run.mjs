#!/usr/bin/env node
// The voice dialog with 600 voices, against the same names as plain rows; run by hand (needs ui/node_modules and
// Debian's chromium):
//
//   node bench/voice-dialog/run.mjs [rounds]
//
//  1. Open: from the call until the last card is painted, against plain rows of the names.
//  2. One keystroke in the search field until the filtered list is painted, against filtering the plain rows.
// Prints the medians and their ratios (wanted: at most 3 and 2).
import { keystroke, kitPageRounds, opening, report } from '../kit-page-bench.mjs';

const rounds = Number(process.argv[2] ?? 7);
const locales = ['en-US', 'en-GB', 'de-DE', 'fr-FR', 'es-ES', 'it-IT', 'pt-BR', 'nl-NL'];
const genders = ['Female', 'Male', 'Neutral'];
const voices = Array.from({ length: Number(process.env.N ?? 600) }, (_, i) => {
	const locale = locales[i % locales.length];
	return {
		id: `${locale}-Voice${i}${i % 5 === 0 ? 'Multilingual' : ''}Neural`,
		name: `Voice ${i}`,
		gender: genders[i % genders.length],
		locale,
		languages: i % 5 === 0 ? [locale, ...locales.filter((l) => l !== locale).slice(0, 5)] : [locale],
		...(i % 4 === 0 ? {} : { description: `A ${genders[i % 3].toLowerCase()} voice from ${locale}, number ${i}` })
	};
});

async function round(page) {
	const open = await opening(page, 'voiceDialog', [voices], voices.map((v) => v.name));
	const key = await keystroke(page, '[data-voice-search]');
	return { open, key };
}

const results = await kitPageRounds(rounds, round);
report(results, 'open to last card painted', (r) => r.open, 'dialog');
report(results, 'one search keystroke', (r) => r.key, 'dialog');
