import { CoreService } from '$lib/platform/core';
import type {
	MemoryScenario,
	MemorySuiteResult,
	PlaygroundBenchmarkResult,
	PlaygroundChatRequest,
	PlaygroundChatResult,
	PlaygroundEmbedResult,
	PlaygroundPresetRecord,
	PlaygroundPrompt
} from './records';

/** The core operations the playground calls; tests hand in a fake. */
export interface PlaygroundCore {
	listPrompts(): Promise<PlaygroundPrompt[]>;
	listPresets(): Promise<PlaygroundPresetRecord[]>;
	listMemoryScenarios(): Promise<MemoryScenario[]>;
	chat(body: PlaygroundChatRequest): Promise<PlaygroundChatResult>;
	embed(texts: string[]): Promise<PlaygroundEmbedResult>;
	benchmark(iterations: number): Promise<PlaygroundBenchmarkResult>;
	runMemoryScenario(body: { scenario_id: string; samples: number }): Promise<MemorySuiteResult>;
}

// The generated client types these answers loosely; the playground reads them as the records above.
const as = <T>(promise: Promise<unknown>) => promise as Promise<T>;

export const playgroundCore: PlaygroundCore = {
	listPrompts: () => as(CoreService.playgroundListPrompts()),
	listPresets: () => as(CoreService.playgroundListPresets()),
	listMemoryScenarios: () => as(CoreService.playgroundListMemoryScenarios()),
	chat: (body) => as(CoreService.playgroundChat({ requestBody: { ...body } })),
	embed: (texts) => as(CoreService.playgroundEmbed({ requestBody: texts })),
	benchmark: (iterations) => as(CoreService.playgroundBenchmark({ iterations })),
	runMemoryScenario: (body) => as(CoreService.playgroundRunMemoryScenario({ requestBody: body }))
};
