// The UI's connection to the core: readiness model and stores, the "/ws" service and its messages, the readiness
// poll and page-load probe, the connection-loss timer and dialog poller, the app layout's handlers and the audio stream.
export * from './readiness';
export type * from './messages';
export * from './websocket';
export * from './readyPoll';
export * from './connectionLoss';
export * from './appHandlers';
export { escapeHtmlText as escapeHtml } from '../utils/html';
export * from './audioStream';
export { default as AudioStreamPlayer } from './AudioStreamPlayer.svelte';
export * from './lostPoller';
