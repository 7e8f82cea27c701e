// The UI's connection to the core: readiness model and stores, the "/ws" service and its messages, the readiness
// poll, the connection-loss timer, the app layout's message handlers and the audio stream.
export * from './readiness';
export type * from './messages';
export * from './websocket';
export * from './readyPoll';
export * from './connectionLoss';
export * from './appHandlers';
export { escapeHtml } from './html';
export * from './audioStream';
export { default as AudioStreamPlayer } from './AudioStreamPlayer.svelte';
export * from './lostPoller';
