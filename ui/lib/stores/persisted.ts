import { STORAGE_KEYS, persistedStore } from './storage';
import type { TtsLanguageChoice, VoiceMarks } from './types';

const keys = STORAGE_KEYS.local;

export const language = persistedStore<string>(keys.language, 'en');
export const disableUserAnalytics = persistedStore<boolean>(keys.disableUserAnalytics, false);
export const dismissedMigrationNotices = persistedStore<Record<string, true>>(keys.dismissedMigrationNotices, {});
export const ttsLanguageFilterByScope = persistedStore<Record<string, TtsLanguageChoice>>(
	keys.ttsLanguageFilterByScope,
	{}
);
export const voiceMarks = persistedStore<Record<string, VoiceMarks>>(keys.voiceMarks, {});
export const sidebarWidth = persistedStore<number>(keys.sidebarWidth, 200);
export const sidebarCompact = persistedStore<boolean>(keys.sidebarCompact, false);
