// What the command list shows of a command's actions: one badge per action, and how many fit in a row.
import { m } from '$lib/kit/i18n';
import type { CommandAction } from '$lib/platform/core/records/configuration';

export type BadgeKind = 'key' | 'mouse' | 'scroll' | 'move' | 'play' | 'stop' | 'await' | 'wait' | 'write';

export interface SummaryBadge {
	kind: BadgeKind;
	text: string;
}

/** ".5s" for 0.5, "2s" for 2. */
export const seconds = (value: number) => `${String(value).replace(/^(-?)0\./, '$1.')}${m.seconds_short()}`;

const pair = (xy: [number, number]) => `[${xy[0]},${xy[1]}]`;
const withHold = (text: string, hold?: number) => (hold ? `${text} ${seconds(hold)}` : text);

/** The badges of one action; skill functions, joystick buttons and unknown kinds have none. */
export function actionBadges(action: CommandAction): SummaryBadge[] {
	if (action.keyboard) return [{ kind: 'key', text: withHold(action.keyboard.hotkey, action.keyboard.hold) }];
	if (action.mouse) {
		const mouse = action.mouse;
		const badges: SummaryBadge[] = [];
		if (mouse.button) badges.push({ kind: 'mouse', text: withHold(mouse.button, mouse.hold) });
		if (mouse.scroll !== undefined && mouse.scroll !== null)
			badges.push({ kind: 'scroll', text: String(mouse.scroll) });
		if (mouse.move) badges.push({ kind: 'move', text: pair(mouse.move) });
		if (mouse.move_to) badges.push({ kind: 'move', text: pair(mouse.move_to) });
		return badges;
	}
	if (action.audio) {
		const files = action.audio.files ?? [];
		const text = files.length === 1 ? files[0].name : m.audio_play_random_file({ length: files.length });
		const badges: SummaryBadge[] = [{ kind: action.audio.stop ? 'stop' : 'play', text }];
		if (action.audio.wait) badges.push({ kind: 'await', text: m.audio_wait() });
		return badges;
	}
	if (action.wait !== undefined && action.wait !== null) return [{ kind: 'wait', text: seconds(action.wait) }];
	if (action.write !== undefined && action.write !== null) return [{ kind: 'write', text: action.write }];
	return [];
}

export const summaryBadges = (actions: CommandAction[] | undefined) => (actions ?? []).flatMap(actionBadges);

export const BADGE_GAP_PX = 4;

/** How many leading badges of these widths fit in the width (plus 1 px for rounding), 4 px apart. */
export function fittingBadges(widths: number[], available: number): number {
	let used = 0;
	for (let i = 0; i < widths.length; i++) {
		used += widths[i] + (i > 0 ? BADGE_GAP_PX : 0);
		if (used > available + 1) return i;
	}
	return widths.length;
}
