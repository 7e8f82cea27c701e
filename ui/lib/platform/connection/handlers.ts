import type { ClientMessage, CoreCommand, CoreMessageOf } from './messages';
import type { CommandHandler } from './websocket';

/** Dialogs that answer a core message wait this long, so a burst of messages settles first. */
export const CORE_DIALOG_DELAY_MS = 400;

/** What a feature's handlers need of the "/ws" service. */
export interface MessageSocket {
	addCommandHandler<C extends string>(command: C, handler: CommandHandler<C>): void;
	removeCommandHandler<C extends string>(command: C, handler: CommandHandler<C>): void;
	sendCommand(message: ClientMessage): void;
}

export type MessageHandlers = { [C in CoreCommand]?: (message: CoreMessageOf<C>) => void };

/** Adds a table of handlers of core messages; answers the function that removes them again. */
export function addHandlers(ws: MessageSocket, handlers: MessageHandlers): () => void {
	const added = Object.entries(handlers) as [CoreCommand, CommandHandler<CoreCommand>][];
	for (const [command, handler] of added) ws.addCommandHandler(command, handler);
	return () => {
		for (const [command, handler] of added) ws.removeCommandHandler(command, handler);
	};
}
