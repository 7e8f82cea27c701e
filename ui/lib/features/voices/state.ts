import { derived, get, writable, type Writable } from 'svelte/store';
import { effectiveSpokenLanguage } from '$lib/features/settings';
import { STORAGE_KEYS, persistedStore } from '$lib/kit/utils/storage';

export interface VoiceMarks {
	favorites: string[];
	hidden: string[];
}

export interface TtsLanguageChoice {
	language: string;
	spoken: string;
}

export const voiceMarks = persistedStore<Record<string, VoiceMarks>>(STORAGE_KEYS.local.voiceMarks, {});
export const ttsLanguageFilterByScope = persistedStore<Record<string, TtsLanguageChoice>>(
	STORAGE_KEYS.local.ttsLanguageFilterByScope,
	{}
);
export const ttsLanguageFilterScope = writable<string>('');

const current = derived(
	[ttsLanguageFilterByScope, ttsLanguageFilterScope, effectiveSpokenLanguage],
	([byScope, scope, spoken]) => {
		const entry = scope ? byScope[scope] : undefined;
		// A choice lapses once the user's spoken language is no longer the one it was made for.
		return entry && typeof entry === 'object' && entry.spoken === spoken ? entry.language : spoken;
	}
);

function setFilter(language: string) {
	const scope = get(ttsLanguageFilterScope);
	if (!scope) return;
	const spoken = get(effectiveSpokenLanguage);
	ttsLanguageFilterByScope.update((byScope) => ({ ...byScope, [scope]: { language, spoken } }));
}

/** The voice list's language filter, remembered per scope and per spoken language. */
export const ttsLanguageFilter: Writable<string> = {
	subscribe: current.subscribe,
	set: setFilter,
	update: (fn) => setFilter(fn(get(current)))
};
