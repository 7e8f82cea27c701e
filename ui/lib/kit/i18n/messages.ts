// Every message by itself, and the catalogue object as `messages` / `m`.
export * from './generated/messages.js';
