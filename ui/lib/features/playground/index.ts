export { default as LocalAiPlayground } from './LocalAiPlayground.svelte';
