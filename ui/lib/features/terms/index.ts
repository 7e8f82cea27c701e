// The gate in front of the app for a signed-in user who has not accepted the current terms.
export { default as AcceptTermsModal } from './AcceptTermsModal.svelte';
export { TERMS_MODAL } from './deps';
