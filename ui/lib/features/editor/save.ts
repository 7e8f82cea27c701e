// The editor keeps no unsaved copy: each change writes the whole Corvane back to the core at once. Which changes
// ask the core to validate and which reload the page afterwards is one table.
import { writable, type Readable } from 'svelte/store';

export interface SaveFlags {
	validate: boolean;
	reload: boolean;
}

const VALIDATE: SaveFlags = { validate: true, reload: false };
const RELOAD: SaveFlags = { validate: false, reload: true };
const PLAIN: SaveFlags = { validate: false, reload: false };

/** Every change the editor's sections report, with how it is saved. */
export const CHANGE_FLAGS = {
	// provider, addresses, keys and local endpoints: the core checks them
	conversationProviderChanged: VALIDATE,
	openAiConfigChanged: VALIDATE,
	openRouterConfigChanged: VALIDATE,
	localLlmConfigChanged: VALIDATE,
	ttsProviderChanged: VALIDATE,
	openAiCompatibleBaseUrlChanged: VALIDATE,
	openAiCompatibleApiKeyChanged: VALIDATE,
	// rename navigates by itself once saved
	renamed: VALIDATE,
	// the page shows what the core made of them
	voiceChanged: RELOAD,
	pttChanged: RELOAD,
	avatarChanged: RELOAD,
	activationChanged: RELOAD,
	groqConfigChanged: PLAIN,
	cerebrasConfigChanged: PLAIN,
	xaiConfigChanged: PLAIN,
	googleConfigChanged: PLAIN,
	mistralConfigChanged: PLAIN,
	perplexityConfigChanged: PLAIN,
	corvaneProConfigChanged: PLAIN,
	featuresConfigChanged: PLAIN,
	elevenlabsConfigChanged: PLAIN,
	humeConfigChanged: PLAIN,
	inworldConfigChanged: PLAIN,
	xvaSynthConfigChanged: PLAIN,
	openAiCompatibleConfigChanged: PLAIN,
	openAiTtsSettingsChanged: PLAIN,
	pocketTtsConfigChanged: PLAIN,
	corvaneProTtsProviderChanged: PLAIN,
	corvaneProAzureConfigChanged: PLAIN,
	soundChanged: PLAIN,
	backstoryChanged: PLAIN,
	systemPromptChanged: PLAIN,
	hudChanged: PLAIN,
	memoryChanged: PLAIN,
	skillsChanged: PLAIN
} as const satisfies Record<string, SaveFlags>;

export type EditorChange = keyof typeof CHANGE_FLAGS;

/** How a section reports a change; the editor saves it. */
export type ReportChange = (change: EditorChange) => Promise<boolean>;

export interface SaverDeps {
	/** Queues a task behind the Corvane's saves on their way; `coalesce` joins a task still waiting for its turn. */
	run(task: () => Promise<unknown>, options: { coalesce: boolean }): Promise<unknown>;
	/** Sends the Corvane as it is when called. */
	send(validate: boolean): Promise<unknown>;
	/** Loads the page again, once no save is left. */
	reload(): Promise<unknown> | void;
	/** Tells the user about a failed save (once per save sent). */
	fail(error: unknown): void;
}

export interface EditorSaver {
	save(flags: Partial<SaveFlags>): Promise<boolean>;
	report: ReportChange;
	/** True from the first save asked for until none is left. */
	saving: Readable<boolean>;
}

/**
 * Saves one after the other through the Corvane's queue. Changes made while a save is on its way become one
 * follow-up that sends the object as it is by then, with the flags of all of them; the page reloads when the
 * last save of a run that asked for it has answered.
 */
export function createEditorSaver(deps: SaverDeps): EditorSaver {
	const saving = writable(false);
	let waiting: SaveFlags | null = null;
	let open = 0;
	let reloadWanted = false;

	async function task() {
		const flags = waiting ?? PLAIN;
		waiting = null;
		if (flags.reload) reloadWanted = true;
		try {
			await deps.send(flags.validate);
		} catch (error) {
			deps.fail(error);
			throw error;
		}
	}

	async function save(asked: Partial<SaveFlags>): Promise<boolean> {
		waiting = {
			validate: Boolean(waiting?.validate || asked.validate),
			reload: Boolean(waiting?.reload || asked.reload)
		};
		open += 1;
		saving.set(true);
		let ok = true;
		try {
			await deps.run(task, { coalesce: true });
		} catch {
			ok = false;
		}
		open -= 1;
		if (open === 0) {
			saving.set(false);
			if (reloadWanted) {
				reloadWanted = false;
				await deps.reload();
			}
		}
		return ok;
	}

	return { save, report: (change) => save(CHANGE_FLAGS[change]), saving: { subscribe: saving.subscribe } };
}
