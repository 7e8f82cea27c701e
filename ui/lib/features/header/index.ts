// The bar across the top of the window.
export { default as AppHeader } from './AppHeader.svelte';
export { default as AppBar } from './AppBar.svelte';
