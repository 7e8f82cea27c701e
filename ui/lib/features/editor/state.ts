import { STORAGE_KEYS, persistedStore } from '$lib/kit/utils/storage';

export const dismissedMigrationNotices = persistedStore<Record<string, true>>(
	STORAGE_KEYS.local.dismissedMigrationNotices,
	{}
);
