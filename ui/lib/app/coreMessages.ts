import type { ConfigDir } from '$lib/platform/core/records/configuration';
import type { ClientSession, ConnectionStatusSource, MessageSocket, ScGamelogStatus } from '$lib/platform/connection';
import { register as registerSettings, type SettingsTexts } from '$lib/features/settings';
import { register as registerSetup, type SetupDeps } from '$lib/features/setup';
import { register as registerSkills } from '$lib/features/skills';
import { register as registerStart } from '$lib/features/start';
import { register as registerWorkspace } from '$lib/features/workspace';

export interface CoreMessageDeps {
	core: {
		getConfigDirs(): Promise<{ current_config_dir: ConfigDir | null }>;
		getScGamelogStatus(): Promise<ScGamelogStatus>;
	};
	texts: SettingsTexts & SetupDeps['texts'];
	session: ClientSession;
	navigate(url: string): unknown;
	/** Runs every load of the current route again. */
	invalidateAll(): unknown;
	trackEvent(name: string, props: Record<string, unknown>): unknown;
}

/**
 * Hands the core's messages to the features that own them while the app frame is mounted, and follows the
 * connection (the client announced on every open, the connection-lost dialog after a lasting loss). Answers the
 * function that undoes all of it.
 */
export function registerCoreMessages(ws: MessageSocket & ConnectionStatusSource, deps: CoreMessageDeps): () => void {
	const undo = [
		registerWorkspace(ws, { core: deps.core }),
		registerSettings(ws, { texts: deps.texts, invalidateAll: deps.invalidateAll }),
		registerSkills(ws, { trackEvent: deps.trackEvent }),
		registerSetup(ws, { core: deps.core, texts: deps.texts, navigate: deps.navigate }),
		registerStart(ws, { session: deps.session })
	];
	return () => undo.forEach((stop) => stop());
}
