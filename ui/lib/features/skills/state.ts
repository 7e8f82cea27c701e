import { writable, type Writable } from 'svelte/store';

/** The outcome of each registered skill, by skill name (the configuration page shows them). */
export const skillVerdicts: Writable<Record<string, string>> = writable({});
