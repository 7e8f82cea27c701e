import { getLocale } from './runtime';

// Making a number format costs far more than using one, and chat lines format several numbers each.
const formats = new Map<string, Intl.NumberFormat>();

/** A number written the way the page's language writes it. */
export function formatNumber(value: number | null | undefined): string {
	const locale = getLocale();
	let format = formats.get(locale);
	if (!format) {
		format = new Intl.NumberFormat(locale);
		formats.set(locale, format);
	}
	return format.format(value ?? 0);
}
