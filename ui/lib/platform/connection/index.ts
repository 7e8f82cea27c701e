// The UI's connection to the core: readiness model and stores, the "/ws" service and its messages, the readiness
// poll and page-load probe, the connection-loss timer and dialog poller, the handler tables of core messages, and the
// audio stream.
export * from './readiness';
export type * from './messages';
export * from './websocket';
export * from './readyPoll';
export * from './connectionLoss';
export * from './handlers';
export * from './audioStream';
export * from './lostPoller';
export * from './audioFollow';
