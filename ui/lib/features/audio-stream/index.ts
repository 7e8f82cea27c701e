// The player of the core's audio stream on a client that is not the master client.
export { default as AudioStreamPlayer } from './AudioStreamPlayer.svelte';
