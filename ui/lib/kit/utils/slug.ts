// Letters that do not decompose into a base letter and marks.
const LETTERS: Record<string, string> = {
	ß: 'ss',
	ẞ: 'SS',
	æ: 'ae',
	Æ: 'AE',
	œ: 'oe',
	Œ: 'OE',
	ø: 'o',
	Ø: 'O',
	ł: 'l',
	Ł: 'L',
	đ: 'd',
	Đ: 'D',
	ð: 'd',
	Ð: 'D',
	þ: 'th',
	Þ: 'TH',
	ı: 'i'
};

export interface SlugOptions {
	/** A hyphen separates words (the default) or is dropped, joining them. */
	hyphens?: 'space' | 'drop';
}

/**
 * An ASCII id made from a shown text: letters transliterated, everything but ASCII letters, digits and white space
 * removed, runs of white space as one "-", lower case. "Grüße – Ærø" gives "grusse-aero".
 */
export function slug(text: string, { hyphens = 'space' }: SlugOptions = {}): string {
	return Array.from(text, (letter) => LETTERS[letter] ?? letter)
		.join('')
		.normalize('NFD')
		.replace(/\p{M}/gu, '')
		.replace(/-/g, hyphens === 'drop' ? '' : ' ')
		.replace(/[^A-Za-z0-9\s]/g, '')
		.trim()
		.replace(/\s+/g, '-')
		.toLowerCase();
}
