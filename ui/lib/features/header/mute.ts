import { get, type Writable } from 'svelte/store';

interface Muteable {
	isMuted: boolean;
}

/**
 * The mute switch's choice: shown at once, then sent to the core. A failed call puts the earlier state back, but
 * only while no later choice was made: that later choice is what the user sees and what the core was last asked.
 */
export function createMuteChoice<T extends Muteable>(
	audio: Writable<T>,
	setMuted: (mute: boolean) => PromiseLike<unknown>
): (mute: boolean) => Promise<void> {
	let latest = 0;
	return async (mute) => {
		const ticket = ++latest;
		const before = get(audio).isMuted;
		audio.update((state) => ({ ...state, isMuted: mute }));
		try {
			await setMuted(mute);
		} catch {
			if (ticket === latest) audio.update((state) => ({ ...state, isMuted: before }));
		}
	};
}
