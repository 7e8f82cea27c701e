// Legal documents from the web API.
export * from './legal';
export { default as LegalDocument } from './LegalDocument.svelte';
export { default as LegalPage } from './LegalPage.svelte';
export { default as ImprintPage } from './ImprintPage.svelte';
