import { CoreService } from '$lib/platform/core';
import type { DecisionCore } from './decisionModel';
import type { LocalAiCore } from './localAi';

export const localAiCore: LocalAiCore = {
	getLocalAiStatus: () => CoreService.getLocalAiStatus(),
	downloadLocalAiModels: (support) => CoreService.downloadLocalAiModels({ support }),
	getLocalAiBackends: () => CoreService.getLocalAiBackends(),
	getLocalAiSupportModels: () => CoreService.getLocalAiSupportModels(),
	getLocalAiEmbedModels: () => CoreService.getLocalAiEmbedModels(),
	getCorvaneSupportModels: () => CoreService.getCorvaneSupportModels(),
	detectRemoteContextSize: (body) => CoreService.detectRemoteContextSize({ requestBody: body })
};

export const decisionCore: DecisionCore = {
	getCorvaneRoutes: () => CoreService.getCorvaneRoutes(),
	getOpenrouterDecisionModels: () => CoreService.getOpenrouterDecisionModels(),
	getDecisionModelServerModels: () => CoreService.getDecisionModelServerModels()
};
