// The names of languages that voices, warnings and pills show.
import { get, writable } from 'svelte/store';
import { getLocale, m } from '$lib/kit/i18n';
import { CoreService } from '$lib/platform/core';
import type { OtherLanguage, OtherLanguageChoice } from '$lib/platform/core/records/settings';
import { otherLanguageNameFrom } from '$lib/features/settings';
import { isSpokenLanguageCode, type SpokenLanguageCode } from '$lib/features/setup';
import { primarySubtag } from './voiceList';

const SPOKEN_LABELS: Record<SpokenLanguageCode, () => string> = {
	en: m.language_en,
	de: m.language_de,
	fr: m.language_fr,
	es: m.language_es,
	it: m.language_it,
	pt: m.language_pt,
	nl: m.language_nl
};

/** The core's list of other languages, asked once; a failure lets the next use ask again. */
export const otherLanguages = writable<OtherLanguage[]>([]);
let asked: Promise<unknown> | null = null;

export function loadOtherLanguages(core: { getOtherLanguages(): Promise<OtherLanguage[]> } = CoreService): void {
	if (asked) return;
	asked = core.getOtherLanguages().then(
		(list) => otherLanguages.set(list ?? []),
		() => {
			asked = null;
		}
	);
}

/** For tests: forget the list. */
export function forgetOtherLanguages(): void {
	asked = null;
	otherLanguages.set([]);
}

/** An other language's name in the application language when the core's list has it, else its English name. */
export function otherLanguageName(
	other: OtherLanguageChoice | null | undefined,
	languages: readonly OtherLanguage[] = get(otherLanguages)
): string {
	if (!other) return '';
	loadOtherLanguages();
	return otherLanguageNameFrom(other, languages, getLocale());
}
export const otherLanguageDisplayName = otherLanguageName;

/** A spoken-language code's name; "other" names the user's other language. */
export function spokenLanguageLabel(
	code: string,
	other?: OtherLanguageChoice | null,
	languages: readonly OtherLanguage[] = get(otherLanguages)
): string {
	if (isSpokenLanguageCode(code)) return SPOKEN_LABELS[code]();
	if (code === 'other') return other ? otherLanguageName(other, languages) : m.spoken_language_other();
	return code;
}
export const spokenLanguageName = spokenLanguageLabel;

let englishNames: Intl.DisplayNames | null | undefined;
// A voice list names the same few languages hundreds of times.
const namedInEnglish = new Map<string, string | undefined>();
function englishName(code: string): string | undefined {
	if (!namedInEnglish.has(code)) namedInEnglish.set(code, askEnglishName(code));
	return namedInEnglish.get(code);
}
function askEnglishName(code: string): string | undefined {
	if (englishNames === undefined) {
		try {
			englishNames = new Intl.DisplayNames(['en'], { type: 'language', fallback: 'none' });
		} catch {
			englishNames = null;
		}
	}
	try {
		return englishNames?.of(code) ?? undefined;
	} catch {
		return undefined;
	}
}

/** "English (US)" for "en-US"; one of the seven alone by its own label; the tag itself when no name is known. */
export function languageDisplayName(tag: string): string {
	const base = primarySubtag(tag);
	if (tag === base && isSpokenLanguageCode(base)) return spokenLanguageLabel(base);
	const [head, ...rest] = tag.split('-');
	const name = englishName(head);
	if (!name) return tag;
	return rest.length > 0 ? `${name} (${rest.join('-')})` : name;
}

/** The status line of a local Pocket TTS engine. */
export function pocketTtsModelLabel(version: string | null | undefined, model: string): string {
	return version ? `pocket-tts ${version} · ${model}` : `pocket-tts · ${model}`;
}
