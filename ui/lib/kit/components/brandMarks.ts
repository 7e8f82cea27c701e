// The brand marks come as the brands' own 24 × 24 drawings; only their path is used.
import discord from 'simple-icons/icons/discord.svg?raw';
import github from 'simple-icons/icons/github.svg?raw';
import patreon from 'simple-icons/icons/patreon.svg?raw';

export type Brand = 'discord' | 'github' | 'patreon';

const pathOf = (svg: string): string => /<path\b[^>]*\sd="([^"]+)"/.exec(svg)?.[1] ?? '';

export const BRAND_PATHS: Record<Brand, string> = {
	discord: pathOf(discord),
	github: pathOf(github),
	patreon: pathOf(patreon)
};
