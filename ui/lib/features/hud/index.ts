// The HUD profile a configuration uses, as the Corvane editor names it.
export { profileFor } from './profile';
export { default as HudProfilePill } from './HudProfilePill.svelte';
