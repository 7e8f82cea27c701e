// The speech-to-text tab's rules: the engine mode, the execution providers, the numbers it commits, the timer of
// the sensitivity slider, the recognition test and the hotword lists of the preset editor.
import { writable, type Readable } from 'svelte/store';
import type { Settings, SttTestResult, SystemInfo } from '$lib/platform/core/records/settings';
import { commitNumber, PORT_RULE, type NumberRule } from '../commitNumber';

export type Stt = Settings['stt'];
export type VoiceActivation = Settings['voice_activation'];
export type SttMode = 'local' | 'cloud' | 'server';

export const LOCAL_STT_MODEL = 'parakeet-tdt-0.6b-v3';
export const STT_ANCHORS = ['vocabulary', 'global-ptt-key'] as const;
export const SENSITIVITY_DELAY_MS = 400;
export const DEFAULT_SENSITIVITY = 0.5;

export const STT_NUMBERS = {
	sensitivity: { min: 0, max: 1, step: 0.05 },
	max_utterance_s: { min: 3, max: 300, step: 1 },
	end_pause_ms: { min: 200, max: 3000, step: 50 },
	temperature: { min: 0, max: 1, step: 0.1 },
	port: PORT_RULE
} as const satisfies Record<string, NumberRule>;

export function sttModeOf(stt: Partial<Stt> | null | undefined): SttMode {
	if (stt?.provider === 'corvane_pro') return 'cloud';
	return stt?.parakeet?.run_locally === false ? 'server' : 'local';
}

/** Writes a mode back; the cloud keeps Parakeet set to run here, for when the user leaves the cloud again. */
export function applySttMode(stt: Stt, mode: SttMode): void {
	stt.provider = mode === 'cloud' ? 'corvane_pro' : 'parakeet';
	stt.parakeet = { ...(stt.parakeet ?? {}), run_locally: mode !== 'server' } as Stt['parakeet'];
}

export type ExecutionProvider = 'cpu' | 'directml' | 'cuda';

export function executionProviders(system: Partial<SystemInfo> | null | undefined): ExecutionProvider[] {
	const list: ExecutionProvider[] = ['cpu'];
	if (system?.os === 'Windows') list.push('directml');
	if (system?.core?.cuda_available) list.push('cuda');
	return list;
}

export interface ShownVoiceActivation {
	sensitivity: number;
	listenWhileSpeaking: boolean;
}

export function shownVoiceActivation(va: Partial<VoiceActivation> | null | undefined): ShownVoiceActivation {
	return {
		sensitivity: typeof va?.sensitivity === 'number' ? va.sensitivity : DEFAULT_SENSITIVITY,
		listenWhileSpeaking: va?.listen_while_speaking ?? false
	};
}

/** Both shown values go in together, so the first change of any control also stores the defaults it showed. */
export function writeVoiceActivation(va: VoiceActivation, shown: ShownVoiceActivation): void {
	va.sensitivity = commitNumber(shown.sensitivity, STT_NUMBERS.sensitivity) ?? DEFAULT_SENSITIVITY;
	va.listen_while_speaking = shown.listenWhileSpeaking;
}

export interface Coalescer {
	/** (Re)starts the timer. */
	schedule(): void;
	/** Runs a pending expiry now. */
	flush(): void;
}

/** One run for a burst of calls: the last call plus `ms`. */
export function coalesce(run: () => void, ms: number): Coalescer {
	let timer: ReturnType<typeof setTimeout> | null = null;
	const fire = () => {
		timer = null;
		run();
	};
	return {
		schedule() {
			if (timer) clearTimeout(timer);
			timer = setTimeout(fire, ms);
		},
		flush() {
			if (!timer) return;
			clearTimeout(timer);
			fire();
		}
	};
}

export interface SttTestCore {
	startSttTest(): Promise<boolean>;
	stopSttTest(): Promise<SttTestResult>;
}

export interface SttTestState {
	running: boolean;
	busy: boolean;
	failed: boolean;
	result: SttTestResult | null;
}

export interface SttTest extends Readable<SttTestState> {
	click(): Promise<void>;
	/** The tab closes: a running test is stopped, quietly. */
	close(): void;
}

export function createSttTest(core: SttTestCore): SttTest {
	let state: SttTestState = { running: false, busy: false, failed: false, result: null };
	const store = writable(state);
	const set = (patch: Partial<SttTestState>) => store.set((state = { ...state, ...patch }));

	async function start() {
		set({ busy: true, failed: false });
		try {
			if (await core.startSttTest()) set({ running: true, result: null });
			else set({ failed: true });
		} catch {
			set({ running: false, failed: true });
		}
		set({ busy: false });
	}

	async function stop() {
		set({ busy: true, running: false });
		try {
			set({ result: await core.stopSttTest() });
		} catch {
			set({ failed: true });
		}
		set({ busy: false });
	}

	return {
		subscribe: store.subscribe,
		click: () => (state.busy ? Promise.resolve() : state.running ? stop() : start()),
		close() {
			if (state.running) core.stopSttTest().catch(() => {});
		}
	};
}

/** The values of the numbers line under a result. */
export function sttTestNumbers(result: SttTestResult) {
	const percent = (value: unknown) => String(Math.round((Number(value) || 0) * 100));
	return {
		seconds: (Number(result.duration_s) || 0).toFixed(1),
		ms: String(result.transcribe_ms ?? 0),
		level: percent(result.level),
		score: percent(result.best_score),
		threshold: percent(result.threshold)
	};
}

/** Whether a word shows under a filter already trimmed and in lower case (none: every word). */
export const wordMatches = (word: string, wanted: string): boolean => !wanted || word.toLowerCase().includes(wanted);

/** The words of a preset editor's view: all of them, or those that hold the trimmed filter in any case. */
export function filterWords(words: readonly string[], filter: string): string[] {
	const wanted = filter.trim().toLowerCase();
	return words.filter((word) => wordMatches(word, wanted));
}

/** A removed chip takes every equal word with it. */
export function removeWord(words: readonly string[], word: string): string[] {
	return words.filter((other) => other !== word);
}
