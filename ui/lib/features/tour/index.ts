// The product tour: the places it visits, its overlay and popup.
export * from './steps';
export { placeTour, type TourPlacement } from './place';
export { default as OutsideEditorAnchor } from './OutsideEditorAnchor.svelte';
export { default as TourOverlay } from './TourOverlay.svelte';
export { default as TourPopup } from './TourPopup.svelte';
