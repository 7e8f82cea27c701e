import type { Writable } from 'svelte/store';
import { m } from '$lib/kit/i18n';
import { toastStore } from '$lib/kit/overlays';
import { serialSave } from '$lib/kit/utils/serialSave';
import { ApiError, coreErrorText, SecretsService } from '$lib/platform/core';
import type { SecretsMap } from '$lib/platform/core/records/settings';
import { secrets } from './state';

export interface SecretsWriterDeps {
	getSecrets(): Promise<SecretsMap>;
	postSecrets(map: SecretsMap): Promise<unknown>;
	secrets: Writable<SecretsMap>;
	toastError(message: string): void;
}

export interface SecretsWriter {
	/** Stores these secrets over the core's own; true once the core has the whole map with them. */
	commitSecrets(entries: SecretsMap): Promise<boolean>;
	/** Stores the core's map as `change` makes it over (entries may go too); true once the core has it. */
	rewriteSecrets(change: (map: SecretsMap) => SecretsMap): Promise<boolean>;
	whenSettled(): Promise<void>;
}

/**
 * What a failed secrets call may show: the core's own reason, else its status. Never the error's message, which
 * can quote the answer's body, and never a value.
 */
export function secretsErrorText(error: unknown): string {
	if (error instanceof ApiError) return coreErrorText(error, `${error.status} ${error.statusText}`.trim());
	return coreErrorText(error, m.test_connection_failed());
}

/**
 * The core also gets secrets over the WebSocket (sign-in's device token, the secret prompt) that the UI's copy
 * lacks, and every post replaces the whole map: so each commit starts from the core's map, puts its entries on top
 * and posts that, one commit at a time.
 */
export function createSecretsWriter(deps: SecretsWriterDeps): SecretsWriter {
	// Commits are never folded together (each carries its own entries), so only the lane's `run` is used.
	const lane = serialSave(async () => undefined);
	const rewriteSecrets = (change: (map: SecretsMap) => SecretsMap) =>
		lane.run(async () => {
			try {
				const map = change({ ...(await deps.getSecrets()) });
				await deps.postSecrets(map);
				deps.secrets.set(map);
				return true;
			} catch (error) {
				deps.toastError(m.secret_save_failed({ error: secretsErrorText(error) }));
				return false;
			}
		});
	return {
		commitSecrets: (entries) => rewriteSecrets((map) => ({ ...map, ...entries })),
		rewriteSecrets,
		whenSettled: () => lane.whenSettled()
	};
}

export const secretsWriter = createSecretsWriter({
	getSecrets: () => SecretsService.getSecrets(),
	postSecrets: (map) => SecretsService.postSecrets({ requestBody: map }),
	secrets,
	toastError: (message) => toastStore.trigger({ message, type: 'error' })
});

export const commitSecrets = (entries: SecretsMap): Promise<boolean> => secretsWriter.commitSecrets(entries);
export const rewriteSecrets = (change: (map: SecretsMap) => SecretsMap): Promise<boolean> =>
	secretsWriter.rewriteSecrets(change);
export const commitSecret = (name: string, value: string): Promise<boolean> => commitSecrets({ [name]: value });
