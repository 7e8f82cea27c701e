export type LocalizedTexts = { en: string; de?: string; fr?: string; es?: string };

/** The text of the locale when it is one of the four and not empty, else the English one. */
export function localizedText(texts: LocalizedTexts, locale: string): string {
	const own = ['en', 'de', 'fr', 'es'].includes(locale) ? texts[locale as keyof LocalizedTexts] : undefined;
	return own || texts.en;
}
