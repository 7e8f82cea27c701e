// What a card of the voice dialog shows of a voice, worked out once per voice rather than while drawing: the
// dialog draws hundreds of cards.
import { m } from '$lib/kit/i18n';
import { isSpokenLanguageCode } from '$lib/features/setup';
import { languageDisplayName, spokenLanguageLabel } from './languageNames';
import { isChoosable, primaryLanguage, primarySubtag, voiceLanguages, type Voice } from './voiceList';

export interface CardBadge {
	text: string;
	tone: string;
	title?: string;
	/** The "+N" badge of the languages not listed. */
	more?: boolean;
}

export interface VoiceCard {
	id: string;
	name: string;
	choosable: boolean;
	/** "Outdated" or "Unavailable", with its hint. */
	clone?: { text: string; hint: string; tone: string };
	/** The description, or in "select" mode without one the primary language's name. */
	line?: string;
	described: boolean;
	badges: CardBadge[];
	/** "native" mode: the spoken language the voice was recorded in, when another than the user's. */
	recordedIn?: { code: string; name: string; title: string };
}

const SHOWN_LANGUAGES = 3;

export function voiceCard(voice: Voice, mode: 'select' | 'native', spokenLanguage: string): VoiceCard {
	const primary = primaryLanguage(voice);
	const card: VoiceCard = {
		id: voice.id,
		name: voice.name || voice.id,
		choosable: isChoosable(voice),
		described: Boolean(voice.description),
		line: voice.description || (mode === 'select' && primary ? languageDisplayName(primary) : undefined),
		badges: voice.gender ? [{ text: voice.gender, tone: 'preset-tonal-surface' }] : []
	};
	if (voice.clone_state === 'outdated')
		card.clone = {
			text: m.pocket_tts_voice_outdated(),
			hint: m.pocket_tts_voice_outdated_hint(),
			tone: 'preset-tonal-warning'
		};
	else if (voice.clone_state === 'missing')
		card.clone = {
			text: m.pocket_tts_voice_missing(),
			hint: m.pocket_tts_voice_missing_hint(),
			tone: 'preset-tonal-error'
		};

	if (mode === 'select') {
		if (voice.description && primary)
			card.badges.push({ text: languageDisplayName(primary), tone: 'preset-tonal-primary' });
		const further = voiceLanguages(voice).filter((tag) => tag !== primary);
		for (const tag of further.slice(0, SHOWN_LANGUAGES))
			card.badges.push({ text: languageDisplayName(tag), tone: 'preset-tonal-surface' });
		if (further.length > SHOWN_LANGUAGES)
			card.badges.push({
				text: `+${further.length - SHOWN_LANGUAGES}`,
				tone: 'preset-tonal-surface',
				title: further.slice(SHOWN_LANGUAGES).map(languageDisplayName).join(', '),
				more: true
			});
		return card;
	}
	const first = voice.languages?.[0];
	const code = primarySubtag(first);
	if (first && isSpokenLanguageCode(code) && code !== spokenLanguage) {
		const name = spokenLanguageLabel(code);
		card.recordedIn = { code, name, title: m.pocket_tts_voice_recorded_in({ language: name }) };
	} else if (!first) card.badges.push({ text: m.voice_selector_own_voice(), tone: 'preset-tonal-tertiary' });
	return card;
}
