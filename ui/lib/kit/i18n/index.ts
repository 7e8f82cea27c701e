export { baseLocale, cookieName, getLocale, isLocale, locales, setLocale, syncLocale } from './runtime';
export type { Locale } from './runtime';
export { m, messages } from './messages';
export { formatNumber } from './format';
