export type * from './config';
export type * from './conversation';
export type * from './settings';
