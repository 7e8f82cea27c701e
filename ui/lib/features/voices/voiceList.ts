// What the voice dialog shows of a provider's list: the facts it derives from each voice, the filters, the order
// and the user's favourites and hidden voices.
import type { CoreRecord, CorvaneConfig } from '$lib/platform/core/records/configuration';
import type { VoiceMarks } from './state';

/** What voices and sound need of a Corvane; the defaults every Corvane inherits have the same sections. */
export type VoiceSections = Pick<
	CorvaneConfig,
	| 'features'
	| 'sound'
	| 'openai'
	| 'elevenlabs'
	| 'hume'
	| 'inworld'
	| 'edge_tts'
	| 'xvasynth'
	| 'openai_compatible_tts'
	| 'pocket_tts'
	| 'corvane_pro'
> &
	CoreRecord;

/** A voice as the providers' lists deliver it. */
export interface Voice {
	id: string;
	name: string;
	description?: string;
	gender?: string;
	languages?: string[];
	locale?: string;
	/** Hume's voice library. */
	provider?: string;
	/** Pocket TTS custom voices. */
	clone_state?: 'outdated' | 'missing' | string;
}

/** A voice of the ElevenLabs and Hume lists: Hume's keep the library they come from. */
export interface ListedVoice {
	id: string;
	name: string;
	provider?: string;
}

export type Gender = 'all' | 'Female' | 'Male' | 'Neutral';
export type VoiceKind = 'all' | 'multilingual' | 'standard';

export interface VoiceFilters {
	/** A primary subtag, or the empty text for every language. */
	language: string;
	gender: Gender;
	kind: VoiceKind;
}

export const DEFAULT_FILTERS: VoiceFilters = { language: '', gender: 'all', kind: 'all' };

/** The lower-cased part of a tag before the first "-" or "_". */
export function primarySubtag(tag: string | null | undefined): string {
	return (tag ?? '').toLowerCase().split(/[-_]/)[0];
}

export function voiceLanguages(voice: Voice): string[] {
	if (voice.languages?.length) return voice.languages;
	return voice.locale ? [voice.locale] : [];
}

export function primaryLanguage(voice: Voice): string | undefined {
	return voice.locale || voice.languages?.[0] || undefined;
}

export function isMultilingual(voice: Voice): boolean {
	return (voice.languages?.length ?? 0) > 1 || (voice.id ?? '').includes('Multilingual');
}

/** Where favourites and hidden voices are kept: the cloud tier's voices share them with the provider of the same name. */
export function marksKey(provider: string, subprovider: string | undefined, spokenLanguage: string): string {
	const owner = provider === 'corvane_pro' ? subprovider || 'azure' : provider;
	return `${owner}:${spokenLanguage}`;
}

const NO_MARKS: VoiceMarks = { favorites: [], hidden: [] };
export function marksOf(all: Record<string, VoiceMarks>, key: string): VoiceMarks {
	const entry = all[key];
	return { favorites: entry?.favorites ?? [], hidden: entry?.hidden ?? [] };
}

const toggled = (ids: readonly string[], id: string) => (ids.includes(id) ? ids.filter((x) => x !== id) : [...ids, id]);
const without = (ids: readonly string[], id: string) => ids.filter((x) => x !== id);

/** A star makes the voice a favourite (or not) and never leaves it hidden; the eye the other way round. */
export function toggleMark(marks: VoiceMarks = NO_MARKS, id: string, mark: 'favorite' | 'hidden'): VoiceMarks {
	return mark === 'favorite'
		? { favorites: toggled(marks.favorites, id), hidden: without(marks.hidden, id) }
		: { favorites: without(marks.favorites, id), hidden: toggled(marks.hidden, id) };
}

/** The primary subtags of all the voices' languages, in order of first appearance. */
export function languagesOnOffer(voices: readonly Voice[]): string[] {
	const seen = new Set<string>();
	for (const voice of voices) for (const tag of voiceLanguages(voice)) if (tag) seen.add(primarySubtag(tag));
	return [...seen];
}

/**
 * The language a picker's filter starts at: the remembered one when the list offers it; but a chosen voice that
 * does not speak it wins, so that the user sees the voice among its own.
 */
export function initialLanguage(
	voices: readonly Voice[],
	remembered: string,
	currentVoiceId: string | undefined
): string {
	const wanted = primarySubtag(remembered);
	let language = wanted && languagesOnOffer(voices).includes(wanted) ? wanted : '';
	const current = currentVoiceId ? voices.find((voice) => voice.id === currentVoiceId) : undefined;
	if (language && current && !speaks(current, language)) language = primarySubtag(primaryLanguage(current));
	return language;
}

function speaks(voice: Voice, subtag: string): boolean {
	return voiceLanguages(voice).some((tag) => primarySubtag(tag) === subtag);
}

export interface PassOptions {
	search?: string;
	/** The spoken language when only its recordings are wanted. */
	nativeOnly?: string;
}

export function passes(voice: Voice, filters: VoiceFilters, options: PassOptions = {}): boolean {
	if (filters.gender !== 'all' && voice.gender !== filters.gender) return false;
	if (filters.kind !== 'all' && isMultilingual(voice) !== (filters.kind === 'multilingual')) return false;
	if (filters.language && !speaks(voice, filters.language)) return false;
	if (options.nativeOnly) {
		const first = voice.languages?.[0];
		if (first && primarySubtag(first) !== options.nativeOnly) return false;
	}
	const words = (options.search ?? '').toLowerCase().split(/\s+/).filter(Boolean);
	if (words.length === 0) return true;
	const text = [voice.name, voice.id, voice.description].filter(Boolean).join(' ').toLowerCase();
	return words.every((word) => text.includes(word));
}

export interface ShownVoices {
	shown: Voice[];
	hidden: Voice[];
}

/** The dialog's two lists: the filter's own language first, then favourites before the rest; hidden voices apart. */
export function arrangeVoices(
	voices: readonly Voice[],
	filters: VoiceFilters,
	marks: VoiceMarks,
	options: PassOptions = {}
): ShownVoices {
	const passing = voices.filter((voice) => passes(voice, filters, options));
	const own = filters.language
		? passing.filter((voice) => primarySubtag(primaryLanguage(voice)) === filters.language)
		: passing;
	const ordered = filters.language ? [...own, ...passing.filter((voice) => !own.includes(voice))] : own;
	const hiddenIds = new Set(marks.hidden);
	const favoriteIds = new Set(marks.favorites);
	const visible = ordered.filter((voice) => !hiddenIds.has(voice.id));
	return {
		shown: [...visible.filter((voice) => favoriteIds.has(voice.id)), ...visible.filter((v) => !favoriteIds.has(v.id))],
		hidden: ordered.filter((voice) => hiddenIds.has(voice.id))
	};
}

/** "Select all": the voices the filters pass that the user has not hidden. */
export function selectableIds(voices: readonly Voice[], filters: VoiceFilters, marks: VoiceMarks): string[] {
	const hidden = new Set(marks.hidden);
	return voices.filter((voice) => voice.id && passes(voice, filters) && !hidden.has(voice.id)).map((v) => v.id);
}

/** Whether a card may be chosen: a voice without id or whose recording is gone cannot be. */
export function isChoosable(voice: Voice): boolean {
	return Boolean(voice.id) && voice.clone_state !== 'missing';
}

/** "By name", with the platform's locale-aware comparison. */
export function byName(a: Voice, b: Voice): number {
	return (a.name || a.id).localeCompare(b.name || b.id);
}

/** Multilingual voices first, then by name. */
export function multilingualFirst(a: Voice, b: Voice): number {
	return Number(isMultilingual(b)) - Number(isMultilingual(a)) || byName(a, b);
}
