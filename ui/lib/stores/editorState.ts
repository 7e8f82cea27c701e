import { STORAGE_KEYS, persistedStore } from './storage';

export const dismissedMigrationNotices = persistedStore<Record<string, true>>(
	STORAGE_KEYS.local.dismissedMigrationNotices,
	{}
);
