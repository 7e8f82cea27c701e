// Legal documents from the web API.
export * from './legal';
export { default as LegalDocument } from './LegalDocument.svelte';
