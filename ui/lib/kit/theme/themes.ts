export interface Theme {
	id: string;
	label: string;
	/** Page background before and while the palette's style sheet applies. */
	antiFlashDark: string;
	antiFlashLight: string;
}

// The shell's pre-paint script (app.html) repeats these ids and colours; a unit test keeps the two equal.
// prettier-ignore
export const THEMES: readonly Theme[] = [
	{ id: 'wintry', label: 'Wintry', antiFlashDark: 'oklch(18.53% 0.04 263.67deg)', antiFlashLight: 'oklch(97.59% 0 264.7deg)' },
	{ id: 'catppuccin', label: 'Catppuccin', antiFlashDark: 'oklch(24.29% 0.03 283.92deg)', antiFlashLight: 'oklch(90.6% 0.01 264.54deg)' },
	{ id: 'cerberus', label: 'Cerberus', antiFlashDark: 'oklch(0.18 0 0)', antiFlashLight: 'oklch(0.99 0 0)' },
	{ id: 'crimson', label: 'Crimson', antiFlashDark: 'oklch(16.69% 0.02 275.16deg)', antiFlashLight: 'oklch(90.65% 0 264.68deg)' },
	{ id: 'hamlindigo', label: 'Hamlindigo', antiFlashDark: 'oklch(31.91% 0.04 266.95deg)', antiFlashLight: 'oklch(93.75% 0.01 273.43deg)' },
	{ id: 'legacy', label: 'Legacy', antiFlashDark: 'oklch(27.93% 0.05 270.32deg)', antiFlashLight: 'oklch(92.32% 0.01 279.78deg)' },
	{ id: 'mona', label: 'Mona', antiFlashDark: 'oklch(22.88% 0.03 258.32deg)', antiFlashLight: 'oklch(100% 0 none)' },
	{ id: 'nosh', label: 'Nosh', antiFlashDark: 'oklch(9.69% 0 none)', antiFlashLight: 'oklch(97.61% 0 none)' },
	{ id: 'nouveau', label: 'Nouveau', antiFlashDark: 'oklch(10.09% 0.05 307.48deg)', antiFlashLight: 'oklch(98.18% 0.01 308.72deg)' },
	{ id: 'rocket', label: 'Rocket', antiFlashDark: 'oklch(33.01% 0.03 257.52deg)', antiFlashLight: 'oklch(93.67% 0.01 264.6deg)' },
	{ id: 'terminus', label: 'Terminus', antiFlashDark: 'oklch(18.67% 0 none)', antiFlashLight: 'oklch(99.11% 0 none)' },
	{ id: 'vintage', label: 'Vintage', antiFlashDark: 'oklch(19.49% 0.01 59.11deg)', antiFlashLight: 'oklch(91.65% 0 78.25deg)' }
];

export const DEFAULT_THEME = 'wintry';
export type ColorMode = 'dark' | 'light';
export const DEFAULT_COLOR_MODE: ColorMode = 'dark';

export function findTheme(id: string | null | undefined): Theme | undefined {
	return THEMES.find((t) => t.id === id);
}

/** The background a theme paints in a mode; an unknown id takes the first theme's colours. */
export function antiFlashColor(id: string, mode: ColorMode): string {
	const t = findTheme(id) ?? THEMES[0];
	return mode === 'dark' ? t.antiFlashDark : t.antiFlashLight;
}
