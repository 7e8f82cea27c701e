// What the chat and the editor remove from the terminal when a Corvane's history is cleared.
import { corvaneTokenUsage, terminalMessages, type TerminalEntry } from './state';

/**
 * The terminal without a Corvane's conversation. Walking from the newest line back, a line of the Corvane opens
 * its block; the lines of others that are no Corvane's (the user's questions, its tools) stay in it, and the
 * next line of another Corvane closes it. Lines without a sender follow the block they are in.
 */
export function withoutConversation(entries: readonly TerminalEntry[], name: string): TerminalEntry[] {
	const kept: TerminalEntry[] = [];
	let inBlock = false;
	for (let i = entries.length - 1; i >= 0; i--) {
		const entry = entries[i];
		if (entry.sourceName) inBlock = entry.sourceName === name || (inBlock && entry.source !== 'corvane');
		if (!inBlock) kept.push(entry);
	}
	return kept.reverse();
}

/** Removes a Corvane's lines and token counts from the page; the core's history is the caller's business. */
export function forgetConversation(name: string): void {
	terminalMessages.update((entries) => withoutConversation(entries, name));
	corvaneTokenUsage.update((all) => {
		const rest = { ...all };
		delete rest[name];
		return rest;
	});
}
