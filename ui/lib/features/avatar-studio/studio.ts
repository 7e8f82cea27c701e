import { coreErrorText } from '$lib/platform/core';

export const IMAGE_STYLES = [
	'cinematic',
	'photo',
	'anime',
	'ghibli',
	'pixar',
	'cartoon',
	'comic',
	'oil_painting',
	'pixel_art',
	'synthwave',
	'retro_scifi',
	'claymation',
	'sketch',
	'none'
] as const;
export type ImageStyle = (typeof IMAGE_STYLES)[number];
export type StudioMode = 'new' | 'change';

export const stylePicture = (style: string) => `/image-styles/${style}.webp`;

/**
 * Puts the new style's phrase where the prompt holds another style's (the first found, in the map's order), or in
 * front. Phrases are matched as plain text: they may hold "." or "(".
 */
export function swapStylePhrase(prompt: string, style: string, phrases: Map<string, string>): string {
	if (!prompt.trim()) return prompt;
	const next = phrases.get(style) ?? '';
	let found: string | undefined;
	for (const phrase of phrases.values()) {
		if (phrase && prompt.includes(phrase)) {
			found = phrase;
			break;
		}
	}
	const swapped = found !== undefined ? prompt.split(found).join(next) : next ? `${next} ${prompt}` : prompt;
	return swapped.replace(/\s{2,}/g, ' ').trim();
}

/** The variant to select once the one at `index` is gone; -1 with none left. */
export const selectionAfterDelete = (index: number, remaining: number): number => Math.min(index, remaining - 1);

export interface GenerateState {
	prompt: string;
	writing: boolean;
	generating: boolean;
	mode: StudioMode;
	hasReference: boolean;
}
export const canGenerate = (s: GenerateState): boolean =>
	!!s.prompt.trim() && !s.writing && !s.generating && (s.mode === 'new' || s.hasReference);

/** The core's `detail` for its own errors, else the error's text. */
export const studioErrorText = (error: unknown): string => coreErrorText(error);

/** What "Change an image" starts from: an own upload first, else the selected variant; nothing for a new image. */
export function referenceFor(mode: StudioMode, upload: string | null, variantFile: string | undefined): string | null {
	if (mode === 'new') return null;
	return upload ?? variantFile ?? null;
}

/** Arrow keys browse the variants, except while typing. */
export function browseStep(key: string, target: EventTarget | null): -1 | 1 | 0 {
	const tag = (target as HTMLElement | null)?.tagName;
	if (tag === 'INPUT' || tag === 'TEXTAREA') return 0;
	return key === 'ArrowLeft' ? -1 : key === 'ArrowRight' ? 1 : 0;
}
