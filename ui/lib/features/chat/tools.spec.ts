import { beforeEach, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import { modalStore, toastStore } from '$lib/kit/overlays';
import { CoreService } from '$lib/platform/core';
import { corvaneTokenUsage, terminalMessages, type TerminalEntry } from '$lib/features/workspace';
import { clearHistory, conversationText } from './tools';

const line = (source: string, message: string, extra: Partial<TerminalEntry> = {}): TerminalEntry => ({
	message,
	source,
	logType: source === 'system' ? 'info' : source,
	additional_data: {},
	...extra
});

beforeEach(() => {
	modalStore.clear();
	toastStore.clear();
	terminalMessages.set([]);
	corvaneTokenUsage.set({});
});

/** Answers the dialog the tool queued. */
function answer(confirmed: boolean) {
	const [entry] = get(modalStore);
	entry.response?.(confirmed);
	modalStore.close();
}

describe('conversation tools', () => {
	it('copies user, Corvane, MCP and skill lines and skips the rest', () => {
		const text = conversationText([
			line('user', 'Hi'),
			line('corvane', 'Hello', { sourceName: 'Clippy' }),
			line('corvane', 'Anon'),
			line('system', 'search', { logType: 'mcp' }),
			line('system', 'ignored')
		]);
		expect(text).toBe('User\nHi\n\nClippy\nHello\n\nAssistant\nAnon\n\n[MCP activated: search]');
	});

	it('clears after confirmation only, and a failed reset stays on screen as an error', async () => {
		const reset = vi.spyOn(CoreService, 'resetConversationHistory');
		terminalMessages.set([line('user', 'U1'), line('corvane', 'B', { sourceName: 'B', corvaneName: 'B' })]);
		corvaneTokenUsage.set({ B: { prompt: 1, completion: 1, history: 1, summary: 0 } });

		const refused = clearHistory('B');
		answer(false);
		expect(await refused).toBe(false);
		expect(get(terminalMessages)).toHaveLength(2);
		expect(reset).not.toHaveBeenCalled();

		reset.mockRejectedValueOnce(new Error('core down') as never);
		const done = clearHistory('B');
		answer(true);
		expect(await done).toBe(true);
		expect(get(terminalMessages)).toEqual([]);
		expect(get(corvaneTokenUsage)).toEqual({});
		expect(reset).toHaveBeenCalledWith({ corvaneName: 'B' });
		expect(get(toastStore)).toMatchObject([{ type: 'error', autohide: false }]);
	});
});
