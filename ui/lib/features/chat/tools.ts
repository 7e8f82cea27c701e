// The conversation tools of the chat's bars and of the slash commands: copy, clear, condense, the summary.
import { m } from '$lib/kit/i18n';
import { modalStore, toastStore } from '$lib/kit/overlays';
import { escapeHtml } from '$lib/kit/utils/html';
import { writeClipboardText } from '$lib/kit/utils/clipboard';
import { CoreService } from '$lib/platform/core';
import {
	corvaneTokenUsage,
	forgetConversation,
	showError,
	terminalMessages,
	type TerminalEntry
} from '$lib/features/workspace';

const COPIED_TOAST_MS = 2000;

function pieceOf(entry: TerminalEntry): string | null {
	if (entry.source === 'user') return `User\n${entry.message}`;
	if (entry.source === 'corvane') return `${entry.sourceName || 'Assistant'}\n${entry.message}`;
	if (entry.logType === 'mcp' || entry.logType === 'skill') {
		return `[${entry.logType.toUpperCase()} activated: ${entry.message}]`;
	}
	return null;
}

export function conversationText(entries: readonly TerminalEntry[]): string {
	return entries
		.map(pieceOf)
		.filter((piece): piece is string => piece !== null)
		.join('\n\n');
}

async function copyWithToast(text: string): Promise<void> {
	try {
		await writeClipboardText(text);
	} catch (error) {
		console.warn('clipboard write failed:', error);
		return;
	}
	toastStore.trigger({ message: m.copy_conversation_toast(), timeout: COPIED_TOAST_MS });
}

export async function copyConversation(entries: readonly TerminalEntry[]): Promise<void> {
	const text = conversationText(entries);
	if (text) await copyWithToast(text);
}

function confirm(body: string): Promise<boolean> {
	return new Promise((done) =>
		modalStore.trigger({
			type: 'confirm',
			title: m.confirm_title(),
			body: escapeHtml(body),
			response: (answer: boolean) => done(answer === true)
		})
	);
}

/** Clears one Corvane's history, or everyone's with a null name, after the user confirms. */
export async function clearHistory(name: string | null): Promise<boolean> {
	const body =
		name === null
			? m.confirm_delete_message_history_all()
			: m.confirm_delete_message_history_corvane({ corvane: name });
	if (!(await confirm(body))) return false;
	if (name === null) {
		corvaneTokenUsage.set({});
		terminalMessages.set([]);
	} else {
		forgetConversation(name);
	}
	try {
		await CoreService.resetConversationHistory(name === null ? {} : { corvaneName: name });
	} catch (error) {
		// The lines are gone here but the core still holds the history: that must not look cleared.
		showError(error);
	}
	return true;
}

/** The summary comes back later as a "conversation_condensation" message. */
export function condense(name: string): Promise<unknown> {
	return CoreService.condenseConversation({ corvaneName: name });
}

export function showSummary(summary: string): void {
	modalStore.trigger({
		type: 'alert',
		title: m.conversation_summary(),
		body: `<pre class="max-h-[70vh] overflow-auto whitespace-pre-wrap" data-chat-summary>${escapeHtml(summary)}</pre>`,
		buttonTextCancel: m.copy_conversation(),
		modalClasses: 'max-w-[min(90vw,1200px)]',
		response: (confirmed: boolean) => {
			if (confirmed !== true) void copyWithToast(summary);
		}
	});
}
