import { toastStore, type ToastStore } from '$lib/kit/overlays';
import { addHandlers, type MessageSocket, type ScGamelogStatus } from '$lib/platform/connection';

export const GAMELOG_SETTINGS_PATH = '/settings?tab=starcitizen';

export interface SetupDeps {
	core: { getScGamelogStatus(): Promise<ScGamelogStatus> };
	texts: {
		star_citizen_folder_warning(inputs: { path: string }): string;
		star_citizen_folder_warning_action(): string;
	};
	navigate(url: string): unknown;
	toast?: Pick<ToastStore, 'trigger'>;
}

/** Warns once per game path the log reader cannot find the game in: for the state read now and every change. */
export function register(ws: MessageSocket, deps: SetupDeps): () => void {
	const toast = deps.toast ?? toastStore;
	let lastWarnedGamePath: string | null = null;

	function examineGamelog(status: ScGamelogStatus | undefined): void {
		if (!status?.running || status.game_path_found) return;
		const path = status.game_path ?? '';
		if (path === lastWarnedGamePath) return;
		lastWarnedGamePath = path;
		toast.trigger({
			message: deps.texts.star_citizen_folder_warning({ path: path || '""' }),
			type: 'warning',
			autohide: false,
			action: {
				label: deps.texts.star_citizen_folder_warning_action(),
				response: () => void deps.navigate(GAMELOG_SETTINGS_PATH)
			}
		});
	}

	const undo = addHandlers(ws, {
		sc_gamelog_state_changed(message) {
			examineGamelog(message.status);
		}
	});
	deps.core.getScGamelogStatus().then(examineGamelog, () => {});
	return undo;
}
