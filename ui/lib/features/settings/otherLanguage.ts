// The search for a spoken language outside the seven: what the modal shows in each state, and what it asks.
import { get, writable, type Readable } from 'svelte/store';
import type { OtherLanguage, OtherLanguageChoice, OtherLanguageResult } from '$lib/platform/core/records/settings';
import { isSpokenLanguageCode } from '$lib/features/setup';

export interface OtherLanguageCore {
	getOtherLanguages(): Promise<OtherLanguage[]>;
	setOtherLanguage(choice: OtherLanguageChoice): Promise<OtherLanguageResult>;
	resolveOtherLanguage(request: { text: string }): Promise<OtherLanguageChoice | null>;
}

export interface OtherLanguageView {
	languages: OtherLanguage[];
	query: string;
	/** Setting a language. */
	busy: boolean;
	resolving: boolean;
	/** The last setting failed. */
	failed: boolean;
	/** The query that a recognition found no language in. */
	notALanguage: string | null;
	result: OtherLanguageResult | null;
}

const UI_LOCALES = ['en', 'de', 'fr', 'es'] as const;
type UiLocale = (typeof UI_LOCALES)[number];
const uiLocale = (locale: string): UiLocale =>
	(UI_LOCALES as readonly string[]).includes(locale) ? (locale as UiLocale) : 'en';

/** All entries for an empty query, else those whose code, names or aliases contain it, ignoring case. */
export function matchLanguages(languages: readonly OtherLanguage[], query: string): OtherLanguage[] {
	const wanted = query.trim().toLowerCase();
	if (!wanted) return [...languages];
	return languages.filter((entry) =>
		[entry.code, entry.native, entry.en, entry.de, entry.fr, entry.es, ...(entry.aliases ?? [])].some((text) =>
			String(text ?? '')
				.toLowerCase()
				.includes(wanted)
		)
	);
}

/** An entry's name in the UI's locale. */
export function localName(entry: OtherLanguage, locale: string): string {
	return entry[uiLocale(locale)] ?? entry.en;
}

/** A chosen language's name in the UI's locale when the list knows it, else its English name. */
export function otherLanguageNameFrom(
	choice: OtherLanguageChoice | null | undefined,
	languages: readonly OtherLanguage[],
	locale: string
): string {
	if (!choice) return '';
	const entry = languages.find((language) => language.code === choice.code);
	return (entry && localName(entry, locale)) || choice.english_name || choice.name || choice.code;
}

/** The assistants whose voices were switched: the last "/" part of each path. */
export function switchedCorvaneNames(paths: readonly unknown[] | null | undefined): string {
	return (paths ?? []).map((path) => String(path).split('/').at(-1)).join(', ');
}

export interface OtherLanguageSearch extends Readable<OtherLanguageView> {
	load(): Promise<void>;
	type(query: string): void;
	pick(entry: OtherLanguage): Promise<void>;
	/** Enter in the search field: the one match, or a recognition when nothing matches. */
	enter(): Promise<void>;
	recognise(): Promise<void>;
	/** Closing in any state answers the kept result, or nothing. */
	close(): void;
}

export function createOtherLanguageSearch(
	core: OtherLanguageCore,
	answer: (result: OtherLanguageResult | undefined) => void
): OtherLanguageSearch {
	const view = writable<OtherLanguageView>({
		languages: [],
		query: '',
		busy: false,
		resolving: false,
		failed: false,
		notALanguage: null,
		result: null
	});
	const patch = (changes: Partial<OtherLanguageView>) => view.update((state) => ({ ...state, ...changes }));
	let answered = false;
	const finish = (result: OtherLanguageResult | undefined) => {
		if (answered) return;
		answered = true;
		answer(result);
	};

	async function set(choice: OtherLanguageChoice): Promise<void> {
		patch({ busy: true, failed: false });
		try {
			const result = await core.setOtherLanguage(choice);
			patch({ result });
			if (isSpokenLanguageCode(result.language?.code)) finish(result);
		} catch {
			patch({ failed: true });
		} finally {
			patch({ busy: false });
		}
	}

	async function recognise(): Promise<void> {
		const text = get(view).query.trim();
		if (!text) return;
		patch({ resolving: true, notALanguage: null });
		try {
			const choice = await core.resolveOtherLanguage({ text });
			if (choice) await set(choice);
			else patch({ notALanguage: text });
		} finally {
			patch({ resolving: false });
		}
	}

	const pick = (entry: OtherLanguage) => set({ code: entry.code, name: entry.native, english_name: entry.en });

	return {
		subscribe: view.subscribe,
		async load() {
			try {
				patch({ languages: (await core.getOtherLanguages()) ?? [] });
			} catch {
				// an empty list: every query offers the recognition
			}
		},
		type: (query) => patch({ query, notALanguage: null }),
		pick,
		async enter() {
			const state = get(view);
			if (state.busy || state.resolving) return;
			const matches = matchLanguages(state.languages, state.query);
			if (matches.length === 1) await pick(matches[0]);
			else if (matches.length === 0) await recognise().catch(() => {});
		},
		recognise: () => recognise().catch(() => {}),
		close: () => finish(get(view).result ?? undefined)
	};
}
