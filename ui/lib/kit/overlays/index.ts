// The kit's overlay queues: the dialogs, toasts, drawer and tour steps that the frame's hosts show.
export * from './modal';
export * from './toast';
export * from './drawer';
export * from './tour';
