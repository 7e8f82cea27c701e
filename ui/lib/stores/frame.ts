import { derived, writable } from 'svelte/store';
import type { ConfigDir, InputBinding, SecretsMap } from '../core/records';
import type { AudioState, TokenUsage, VoiceActivationState } from './types';

export const audio = writable<AudioState>({
	isPlaying: false,
	isRecording: false,
	playingCorvane: '',
	recordingCorvane: '',
	isMuted: true
});
export const voiceActivation = writable<VoiceActivationState>({
	enabled: false,
	muteBindings: [],
	listenWhileSpeaking: false
});
export const cancelTtsBindings = writable<InputBinding[]>([]);
export const globalPttBindings = writable<InputBinding[]>([]);
export const hasAcceptedTerms = writable<boolean>(true);
export const isProcessingInput = writable<boolean>(false);
export const condensingCorvanes = writable<Set<string>>(new Set());
export const corvaneSummaries = writable<Record<string, string>>({});
export const corvaneTokenUsage = writable<Record<string, TokenUsage>>({});
export const showTokenCount = writable<boolean>(false);
export const corvaneThinking = writable<Set<string>>(new Set());
export const unreadCounts = writable<Record<string, number>>({});
export const secrets = writable<SecretsMap>({});
export const currentConfigDir = writable<ConfigDir | null>(null);
export const isFileDragOver = writable<boolean>(false);
export const lastCorvaneConfigPath = writable<string | null>(null);
export const spokenLanguage = writable<string>('');
export const otherLanguageCode = writable<string>('');
export const effectiveSpokenLanguage = derived([spokenLanguage, otherLanguageCode], ([spoken, other]) =>
	spoken === 'other' ? other : spoken
);
export const ttsLanguageFilterScope = writable<string>('');
