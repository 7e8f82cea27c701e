import { ConfigService, CoreService, SettingsService, SystemService } from '$lib/platform/core';
import { type CorvaneFileRef } from '$lib/platform/core/records/configuration';
import { type StarCitizenSetup } from '$lib/platform/core/records/settings';
import { createHudSupported, type StarCitizenCore } from './starCitizen';

/** The core calls of the setup cards, through the shared core client. */
export const starCitizenCore: StarCitizenCore & {
	getStarCitizenSetup(): Promise<StarCitizenSetup>;
	checkStarCitizenGameFolder(path: string): Promise<{ path: string; exists?: boolean; environments: unknown[] }>;
	toggleFeature(kind: string, name: string, enabled: boolean, ref: CorvaneFileRef): Promise<unknown>;
} = {
	setPlaysStarCitizen: (plays) => CoreService.setPlaysStarCitizen({ plays }),
	getSettings: () => SettingsService.getSettings(),
	getScTelemetryStatus: () => CoreService.getScTelemetryStatus(),
	getStarCitizenSetup: () => CoreService.getStarCitizenSetup(),
	checkStarCitizenGameFolder: (path) => CoreService.checkStarCitizenGameFolder({ path }),
	toggleFeature: (kind, name, enabled, requestBody) =>
		kind === 'skill'
			? ConfigService.toggleCorvaneSkill({ skillName: name, enabled, requestBody })
			: ConfigService.toggleCorvaneMcp({ mcpName: name, enabled, requestBody })
};

export const hudSupported = createHudSupported(() => SystemService.getSystemInfo());
