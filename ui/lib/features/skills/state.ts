import { writable, type Readable } from 'svelte/store';

export interface SkillVerdictsStore extends Readable<Record<string, string>> {
	/** Given a skill and its outcome, merges that one entry; given a whole map, replaces it. */
	set(skill: string, outcome: string): void;
	set(all: Record<string, string>): void;
	update(fn: (all: Record<string, string>) => Record<string, string>): void;
}

function createSkillVerdicts(): SkillVerdictsStore {
	const store = writable<Record<string, string>>({});
	return {
		subscribe: store.subscribe,
		update: store.update,
		set(skillOrAll: string | Record<string, string>, outcome?: string) {
			if (typeof skillOrAll === 'string') store.update((all) => ({ ...all, [skillOrAll]: outcome ?? '' }));
			else store.set(skillOrAll);
		}
	};
}

/** The outcome of each registered skill, by skill name (the configuration page shows them). */
export const skillVerdicts = createSkillVerdicts();
