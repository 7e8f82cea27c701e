export type * from './configuration';
export type * from './conversation';
export type * from './settings';
