// The state of one opened playground. The drawer creates it and hands it to its panels, so switching tabs keeps
// every input, result and running request; closing the drawer drops it with everything in it. Answers are
// replaced whole, never changed in place, so they stay raw.
import { writeClipboardText } from '$lib/kit/utils';
import type { PlaygroundCore } from './core';
import { DEFAULT_EMBED_TEXT, DEFAULT_SYSTEM_MESSAGE, DEFAULT_USER_MESSAGE } from './defaults';
import { attempt, embedLines } from './measures';
import { m } from '$lib/kit/i18n';
import type {
	MemoryScenario,
	MemorySuiteReport,
	PlaygroundBenchmarkResult,
	PlaygroundEmbedding,
	PlaygroundPrompt,
	PlaygroundResponse,
	Preset,
	TimingRecord
} from './records';

export type PlaygroundTab = 'benchmark' | 'chat' | 'embed' | 'memory';

export const COPY_MARK_MS = 1500;

export class PlaygroundState {
	tab = $state<PlaygroundTab>('benchmark');

	prompts = $state.raw<PlaygroundPrompt[]>([]);
	presets = $state<Preset[]>([]);
	selectedPrompt = $state<string | null>(null);
	systemMessage = $state(DEFAULT_SYSTEM_MESSAGE);
	userMessage = $state(DEFAULT_USER_MESSAGE);
	temperature = $state(1);
	topP = $state(1);
	topK = $state(20);
	presencePenalty = $state(2);
	reasoning = $state(false);
	chatIterations = $state(1);
	chatBusy = $state(false);
	chatError = $state('');
	responses = $state.raw<PlaygroundResponse[]>([]);
	chatTiming = $state<TimingRecord | null>(null);

	embedText = $state(DEFAULT_EMBED_TEXT);
	embedBusy = $state(false);
	embedError = $state('');
	embeddings = $state.raw<PlaygroundEmbedding[]>([]);
	embedTiming = $state<{ snapshots?: TimingRecord[] | null } | null>(null);
	copiedRow = $state<number | null>(null);

	scenarios = $state.raw<MemoryScenario[]>([]);
	selectedScenario = $state<string | null>(null);
	samples = $state(1);
	memoryBusy = $state(false);
	memoryError = $state('');
	memoryResult = $state.raw<MemorySuiteReport | null>(null);

	benchmarkIterations = $state(3);
	benchmarkBusy = $state(false);
	benchmarkError = $state('');
	benchmarkResult = $state.raw<PlaygroundBenchmarkResult | null>(null);
	detailsExpanded = $state(false);

	// Once closed, late answers change nothing.
	#closed = false;
	#timers: ReturnType<typeof setTimeout>[] = [];

	constructor(private readonly core: PlaygroundCore) {}

	/** The loads of an opening; neither waits for the other, and a failure only leaves its lists empty. */
	open(): void {
		void Promise.all([this.core.listPrompts(), this.core.listPresets()]).then(
			([prompts, presets]) =>
				this.#live(() => {
					this.prompts = prompts ?? [];
					this.presets = (presets ?? []).map((p) => ({
						name: p.name,
						temperature: p.temperature,
						topP: p.top_p,
						topK: p.top_k,
						presencePenalty: p.presence_penalty
					}));
				}),
			() =>
				this.#live(() => {
					this.prompts = [];
					this.presets = [];
				})
		);
		void this.core.listMemoryScenarios().then(
			(scenarios) =>
				this.#live(() => {
					this.scenarios = scenarios ?? [];
					if (this.scenarios.length && this.selectedScenario === null) this.selectedScenario = this.scenarios[0].id;
				}),
			() => this.#live(() => (this.scenarios = []))
		);
	}

	close(): void {
		this.#closed = true;
		for (const timer of this.#timers) clearTimeout(timer);
		this.#timers = [];
	}

	#live(apply: () => void): void {
		if (!this.#closed) apply();
	}

	#clearChat(): void {
		this.responses = [];
		this.chatTiming = null;
		this.chatError = '';
	}

	choosePrompt(prompt: PlaygroundPrompt | null): void {
		this.#clearChat();
		this.selectedPrompt = prompt?.name ?? null;
		if (!prompt) {
			this.systemMessage = DEFAULT_SYSTEM_MESSAGE;
			this.userMessage = DEFAULT_USER_MESSAGE;
			return;
		}
		this.systemMessage = prompt.content;
		this.userMessage = prompt.example_message || 'Generate a response.';
		const preset = prompt.production_preset ? this.presets.find((p) => p.name === prompt.production_preset) : undefined;
		if (preset) this.applyPreset(preset);
		this.reasoning = prompt.production_reasoning ?? false;
	}

	applyPreset(preset: Preset): void {
		this.temperature = preset.temperature;
		this.topP = preset.topP;
		this.topK = preset.topK;
		this.presencePenalty = preset.presencePenalty;
	}

	presetLit(preset: Preset): boolean {
		return (
			this.temperature === preset.temperature &&
			this.topP === preset.topP &&
			this.topK === preset.topK &&
			this.presencePenalty === preset.presencePenalty
		);
	}

	async send(): Promise<void> {
		if (this.chatBusy || !this.userMessage.trim()) return;
		this.chatBusy = true;
		this.#clearChat();
		// The texts and values go out as they stand: the core judges them.
		const outcome = await attempt(() =>
			this.core.chat({
				system_message: this.systemMessage,
				user_message: this.userMessage,
				temperature: this.temperature,
				top_p: this.topP,
				top_k: this.topK,
				presence_penalty: this.presencePenalty,
				reasoning: this.reasoning,
				iterations: this.chatIterations
			})
		);
		this.#live(() => {
			if ('answer' in outcome) {
				this.responses = outcome.answer.responses ?? [];
				this.chatTiming = outcome.answer.benchmark ?? null;
			} else this.chatError = outcome.error;
		});
		this.chatBusy = false;
	}

	async computeEmbeddings(): Promise<void> {
		if (this.embedBusy) return;
		this.embedBusy = true;
		this.embedError = '';
		this.embeddings = [];
		this.embedTiming = null;
		const texts = embedLines(this.embedText);
		if (texts.length === 0) {
			this.embedError = m.settings_local_ai_playground_embed_empty();
			this.embedBusy = false;
			return;
		}
		const outcome = await attempt(() => this.core.embed(texts));
		this.#live(() => {
			if ('answer' in outcome) {
				this.embeddings = outcome.answer.embeddings ?? [];
				this.embedTiming = outcome.answer.benchmark ?? null;
			} else this.embedError = outcome.error;
		});
		this.embedBusy = false;
	}

	async copyPreview(row: number): Promise<void> {
		const embedding = this.embeddings[row];
		if (!embedding) return;
		try {
			await writeClipboardText(JSON.stringify(embedding.preview));
		} catch {
			return; // a refused clipboard only leaves the row unmarked
		}
		if (this.#closed) return;
		this.copiedRow = row;
		// Each copy clears the mark on its own time, whichever row it marks by then.
		const timer = setTimeout(() => {
			this.#timers = this.#timers.filter((t) => t !== timer);
			this.copiedRow = null;
		}, COPY_MARK_MS);
		this.#timers.push(timer);
	}

	chooseScenario(id: string): void {
		this.selectedScenario = id;
		this.memoryResult = null;
	}

	async runScenario(): Promise<void> {
		const scenario = this.selectedScenario;
		if (this.memoryBusy || scenario === null) return;
		this.memoryBusy = true;
		this.memoryError = '';
		this.memoryResult = null;
		const outcome = await attempt(() => this.core.runMemoryScenario({ scenario_id: scenario, samples: this.samples }));
		this.#live(() => {
			if ('answer' in outcome) this.memoryResult = outcome.answer.result ?? null;
			else this.memoryError = outcome.error;
		});
		this.memoryBusy = false;
	}

	async runBenchmark(): Promise<void> {
		if (this.benchmarkBusy) return;
		this.benchmarkBusy = true;
		this.benchmarkError = '';
		this.benchmarkResult = null;
		const outcome = await attempt(() => this.core.benchmark(this.benchmarkIterations));
		this.#live(() => {
			if ('answer' in outcome) this.benchmarkResult = outcome.answer;
			else this.benchmarkError = outcome.error;
		});
		this.benchmarkBusy = false;
	}
}
