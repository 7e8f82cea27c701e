// Skills of a Corvane: the editor's skills list with its details and custom properties, the skill browser, the
// skill dialogs and verdicts the core sends.
export { default as SkillDialog } from './SkillDialog.svelte';
export { default as SkillsList } from './SkillsList.svelte';
export { default as SkillDetails } from './SkillDetails.svelte';
export { default as CustomPropertiesEditor } from './CustomPropertiesEditor.svelte';
export { default as AvailableSkillsModal } from './AvailableSkillsModal.svelte';
export { default as CommunityLink } from './CommunityLink.svelte';
export * from './state';
export { register, type SkillsDeps } from './handlers';
