// The legal feature without the web API: each document shows its kind and version.
export { default as LegalDocument } from './LegalDocumentStub.testing.svelte';
export const clearLegalDocumentCache = (): void => {};
