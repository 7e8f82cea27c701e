// The start page's parts: the road to a ready core, the first-run answers and the connection-lost dialog.
export * from './firstStart';
export * from './startPage';
export { setCoreBase, startCore } from './core';
export { default as StartPage } from './StartPage.svelte';
export { default as ConnectionLostModal } from './ConnectionLostModal.svelte';
export { default as FirstRunCard } from './FirstRunCard.svelte';
export { default as SecretsForm } from './SecretsForm.svelte';
export { default as StarCitizenCard } from './StarCitizenCard.svelte';
export { register, type StartDeps } from './handlers';
