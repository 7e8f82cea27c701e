// Skills of a Corvane.
export { default as SkillDialog } from './SkillDialog.svelte';
