import type { InputBinding } from '../core/records';

/** One line of the chat terminal, built from a core "log" message. */
export interface TerminalEntry {
	message: string;
	logType: string;
	source: string;
	sourceName?: string;
	skillName?: string;
	additional_data: Record<string, unknown>;
	corvaneName?: string;
	benchmark_result?: unknown;
	token_usage?: unknown;
}

/** A tutorial video or image of the web API's media list. */
export interface EmbeddedMediaItem {
	id: string;
	name?: string;
	url: string;
	type: 'video' | 'image';
	platform?: 'vimeo' | 'youtube';
}


export interface AudioState {
	isPlaying: boolean;
	isRecording: boolean;
	playingCorvane: string;
	recordingCorvane: string;
	isMuted: boolean;
}

export interface VoiceActivationState {
	enabled: boolean;
	muteBindings: InputBinding[];
	listenWhileSpeaking: boolean;
}

export interface TokenUsage {
	prompt: number;
	completion: number;
	history: number;
	summary: number;
}

export interface VoiceMarks {
	favorites: string[];
	hidden: string[];
}

export interface TtsLanguageChoice {
	language: string;
	spoken: string;
}
