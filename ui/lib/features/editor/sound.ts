// The sound card's rules: effects of one group exclude each other, and muting remembers the volume to go back to.
import { m } from '$lib/kit/i18n';

export interface SoundEffect {
	id: string;
	label: () => string;
	group?: 'radio' | 'interior';
}

/** In the order the core applies them, which is also the order `sound.effects` keeps. */
export const SOUND_EFFECTS: readonly SoundEffect[] = [
	{ id: 'AI', label: m.sound_effect_ai },
	{ id: 'LOW_QUALITY_RADIO', label: m.sound_effect_low_quality_radio, group: 'radio' },
	{ id: 'MEDIUM_QUALITY_RADIO', label: m.sound_effect_medium_quality_radio, group: 'radio' },
	{ id: 'HIGH_END_RADIO', label: m.sound_effect_high_end_radio, group: 'radio' },
	{ id: 'INTERIOR_SMALL', label: m.sound_effect_small_interior, group: 'interior' },
	{ id: 'INTERIOR_MEDIUM', label: m.sound_effect_medium_interior, group: 'interior' },
	{ id: 'INTERIOR_LARGE', label: m.sound_effect_large_interior, group: 'interior' }
];

/** The effects after a click on one: rebuilt in table order, the clicked one flipped. */
export function toggleEffect(active: readonly string[], id: string): string[] {
	return SOUND_EFFECTS.filter((effect) => (effect.id === id ? !active.includes(id) : active.includes(effect.id))).map(
		(effect) => effect.id
	);
}

/** An effect waits while another one of its group is on. */
export function effectBlocked(active: readonly string[], id: string): boolean {
	const group = SOUND_EFFECTS.find((effect) => effect.id === id)?.group;
	if (!group) return false;
	return SOUND_EFFECTS.some((effect) => effect.group === group && effect.id !== id && active.includes(effect.id));
}

export const UNMUTED_VOLUME = 0.8;

/** The volume that unmuting goes back to. */
export function createMuteMemory(volume: number) {
	let restore = volume > 0 ? volume : UNMUTED_VOLUME;
	return {
		/** The volume after switching mute on or off. */
		switch(on: boolean, current: number): number {
			if (on) {
				if (current > 0) restore = current;
				return 0;
			}
			return restore;
		}
	};
}
