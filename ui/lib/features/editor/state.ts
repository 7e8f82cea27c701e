import { STORAGE_KEYS, persistedStore } from '$lib/kit/utils/storage';

export const dismissedMigrationNotices = persistedStore<Record<string, true>>(
	STORAGE_KEYS.local.dismissedMigrationNotices,
	{}
);

// The command list's stores, shared with the section header's buttons.
export { commandActions, commandViewMode, type CommandActions } from '$lib/features/commands';
