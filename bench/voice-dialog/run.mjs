#!/usr/bin/env node
// The voice dialog with 600 voices, against the same names as plain rows; run by hand (needs ui/node_modules and
// Debian's chromium):
//
//   node bench/voice-dialog/run.mjs [rounds]
//
//  1. Open: from the call until the last card is painted, against plain rows of the names.
//  2. One keystroke in the search field until the filtered list is painted, against filtering the plain rows.
// Prints the medians and their ratios (wanted: at most 3 and 2).
//
// The measured opening is each fresh page's second: the first one also compiles the Svelte runtime, the kit's
// dialog, select and segmented controls and loads the language names, which a running app has done long before
// the click and plain rows never do (with 8 voices it alone took about four times the 600 plain rows). That first
// opening is printed too.
import {
  keystroke,
  kitPageRounds,
  opening,
  report,
} from "../kit-page-bench.mjs";

const rounds = Number(process.argv[2] ?? 7);
const locales = [
  "en-US",
  "en-GB",
  "de-DE",
  "fr-FR",
  "es-ES",
  "it-IT",
  "pt-BR",
  "nl-NL",
];
const genders = ["Female", "Male", "Neutral"];
const voices = Array.from({ length: Number(process.env.N ?? 600) }, (_, i) => {
  const locale = locales[i % locales.length];
  return {
    id: `${locale}-Voice${i}${i % 5 === 0 ? "Multilingual" : ""}Neural`,
    name: `Voice ${i}`,
    gender: genders[i % genders.length],
    locale,
    languages:
      i % 5 === 0
        ? [locale, ...locales.filter((l) => l !== locale).slice(0, 5)]
        : [locale],
    ...(i % 4 === 0
      ? {}
      : {
          description: `A ${genders[i % 3].toLowerCase()} voice from ${locale}, number ${i}`,
        }),
  };
});

const names = voices.map((v) => v.name);

async function round(page) {
  const first = await opening(page, "voiceDialog", [voices], names);
  // Closed, and a moment passes before the next click, as it does for a user.
  await page.evaluate(() => {
    document.body.lastElementChild.remove();
    window.kit.closeVoiceDialog();
    return new Promise((done) => setTimeout(done, 300));
  });
  const open = await opening(page, "voiceDialog", [voices], names);
  const key = await keystroke(page, "[data-voice-search]");
  return { first, open, key };
}

const results = await kitPageRounds(rounds, round);
report(results, "open to last card painted", (r) => r.open, "dialog");
report(results, "one search keystroke", (r) => r.key, "dialog");
report(results, "first opening in a fresh page", (r) => r.first, "dialog");
