// The public board of feature requests: list, detail, new requests, comments and pictures.
export { default as FeatureRequestsPage } from './FeatureRequestsPage.svelte';
