import { derived, writable } from 'svelte/store';
import { formatNumber, m } from '$lib/kit/i18n';
import { sumTokenUsage } from '$lib/kit/utils/tokens';
import { corvaneTokenUsage, focusedCorvane, terminalMessages } from '$lib/features/workspace';

export const ACCEPTED_IMAGE_TYPES: readonly string[] = ['image/png', 'image/jpeg', 'image/webp', 'image/gif'];

export const isAcceptedImage = (file: { type: string } | null | undefined): boolean =>
	!!file && ACCEPTED_IMAGE_TYPES.includes(file.type);

/** A dropped image waiting for an input panel to take it. */
export const pendingChatImage = writable<File | null>(null);

export const filteredMessages = derived([terminalMessages, focusedCorvane], ([lines, focused]) =>
	focused === null ? lines : lines.filter((line) => line.corvaneName === focused)
);

export const aggregatedTokens = derived(terminalMessages, (lines) => sumTokenUsage(lines as never));

export const conversationTokens = derived([filteredMessages, focusedCorvane], ([lines, focused]) =>
	focused === null ? 0 : sumTokenUsage(lines as never)
);

export const conversationTokensTooltip = derived([corvaneTokenUsage, focusedCorvane], ([usage, focused]) => {
	const entry = focused === null ? undefined : usage[focused];
	if (entry && entry.history) {
		const fixed = Math.max(0, entry.prompt - entry.history - entry.summary);
		return `${m.conversation_tokens_total()} ${m.conversation_tokens_breakdown({
			history: formatNumber(entry.history),
			summary: formatNumber(entry.summary),
			fixed: formatNumber(fixed)
		})}`;
	}
	return `${m.conversation_tokens_total()} ${m.conversation_tokens_tooltip()}`;
});
