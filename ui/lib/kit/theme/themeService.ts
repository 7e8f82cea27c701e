import { derived, get, writable, type Readable, type Writable } from 'svelte/store';
import { getStorage, readStored, STORAGE_KEYS, storedWritable } from '$lib/kit/utils/storage';
import {
	antiFlashColor,
	DEFAULT_COLOR_MODE,
	DEFAULT_THEME,
	findTheme,
	THEMES,
	type ColorMode
} from '$lib/kit/theme/themes';

export { THEMES, type ColorMode, type Theme } from '$lib/kit/theme/themes';

const storage = getStorage('localStorage');

function storedTheme(): string {
	if (!storage) return DEFAULT_THEME;
	const stored = readStored(storage, STORAGE_KEYS.local.theme);
	return stored.found && typeof stored.value === 'string' && findTheme(stored.value) ? stored.value : DEFAULT_THEME;
}

function storedColorMode(): ColorMode {
	if (!storage) return DEFAULT_COLOR_MODE;
	const stored = readStored(storage, STORAGE_KEYS.local.colorMode);
	return stored.found && stored.value === 'light' ? 'light' : 'dark';
}

export const theme: Writable<string> = storedWritable(storage, STORAGE_KEYS.local.theme, storedTheme());
export const colorMode: Writable<ColorMode> = storedWritable(storage, STORAGE_KEYS.local.colorMode, storedColorMode());
/** A theme shown but not yet saved (the settings page's picker). */
export const themePreview = writable<string | null>(null);
export const effectiveTheme: Readable<string> = derived([themePreview, theme], ([preview, saved]) => preview ?? saved);

/** Ids and labels in list order, for the theme picker. */
export const themeList = THEMES.map(({ id, label }) => ({ id, label }));

export function previewTheme(id: string | null): void {
	themePreview.set(id);
}

export function commitThemePreview(): void {
	const preview = get(themePreview);
	if (preview === null) return;
	theme.set(preview);
	themePreview.set(null);
}

export function setColorMode(mode: ColorMode): void {
	colorMode.set(mode);
}

/** Takes over what the shell's pre-paint script set on the root element and keeps it current. */
function applyToDocument(id: string, mode: ColorMode): void {
	const root = document.documentElement;
	root.setAttribute('data-theme', id);
	root.classList.toggle('dark', mode === 'dark');
	root.style.colorScheme = mode;
	root.style.backgroundColor = antiFlashColor(id, mode);
}

if (storage && typeof document !== 'undefined') {
	derived([effectiveTheme, colorMode], (pair) => pair).subscribe(([id, mode]) => applyToDocument(id, mode));
}

export const themeService = {
	THEMES,
	themeList,
	theme,
	colorMode,
	themePreview,
	effectiveTheme,
	previewTheme,
	commitThemePreview,
	setColorMode
};
