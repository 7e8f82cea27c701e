// The records of the core's local-AI playground operations, as the playground reads them.

export interface PlaygroundPrompt {
	name: string;
	content: string;
	example_message?: string | null;
	production_preset?: string | null;
	production_reasoning?: boolean | null;
}

export interface PlaygroundPresetRecord {
	name: string;
	temperature: number;
	top_p: number;
	top_k: number;
	presence_penalty: number;
}

/** A preset as the sliders hold it. */
export interface Preset {
	name: string;
	temperature: number;
	topP: number;
	topK: number;
	presencePenalty: number;
}

export interface PlaygroundChatRequest {
	system_message: string;
	user_message: string;
	temperature: number;
	top_p: number;
	top_k: number;
	presence_penalty: number;
	reasoning: boolean;
	iterations: number;
}

/** What every run answers: the failure rule reads only these. */
export interface RunAnswer {
	success: boolean;
	error?: string | null;
}

export interface PlaygroundResponse {
	text: string;
	reasoning?: string | null;
	time_ms: number;
	completion_tokens?: number | null;
	truncated?: boolean | null;
}

export interface TimingRecord {
	formatted_execution_time?: string;
}

export interface PlaygroundChatResult extends RunAnswer {
	responses?: PlaygroundResponse[] | null;
	benchmark?: TimingRecord | null;
}

export interface PlaygroundEmbedding {
	text: string;
	dimensions: number;
	preview: number[];
}

export interface PlaygroundEmbedResult extends RunAnswer {
	embeddings?: PlaygroundEmbedding[] | null;
	benchmark?: { snapshots?: TimingRecord[] | null } | null;
}

export interface MemoryScenario {
	id: string;
	title: string;
	message_count: number;
	expected_fact_count: number;
}

export interface MemoryExtraction {
	score?: number | null;
	recall?: number | null;
	precision?: number | null;
	fact_count?: number | null;
	facts?: string[] | null;
	captured?: string[] | null;
	missed?: string[] | null;
	forbidden_hits?: { forbidden: string }[] | null;
	summary?: string | null;
}

export interface RecallProbe {
	query: string;
	passed: boolean;
	missing?: string[] | null;
}

export interface MemorySuiteReport {
	extraction?: MemoryExtraction | null;
	recall?: RecallProbe[] | null;
	greeting?: { text: string } | null;
	messages?: { role: string; content: string }[] | null;
}

export interface MemorySuiteResult extends RunAnswer {
	result?: MemorySuiteReport | null;
}

export interface BenchmarkSnapshot {
	label: string;
	execution_time_ms: number;
	formatted_execution_time: string;
}

export interface BenchmarkRun {
	label: string;
	input_length?: number;
	num_texts?: number;
}

export interface PlaygroundBenchmarkResult extends RunAnswer {
	iterations?: number;
	formatted_total_time?: string;
	avg_tokens_per_sec?: number | null;
	support_avg_ms?: number;
	embed_avg_ms?: number;
	snapshots?: BenchmarkSnapshot[] | null;
	runs?: { support_runs?: BenchmarkRun[] | null; embed_runs?: BenchmarkRun[] | null } | null;
}
