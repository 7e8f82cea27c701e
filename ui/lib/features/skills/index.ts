// Skills of a Corvane.
export { default as SkillDialog } from './SkillDialog.svelte';
export * from './state';
export { register, type SkillsDeps } from './handlers';
