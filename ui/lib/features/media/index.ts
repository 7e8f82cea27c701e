// The web API's media list: tutorial videos and images, the client features, and the player.
export * from './state';
export { embeddableUrl } from './embed';
export { default as EmbeddedMedia } from './EmbeddedMedia.svelte';
export { default as MediaPlayerModal } from './MediaPlayerModal.svelte';
