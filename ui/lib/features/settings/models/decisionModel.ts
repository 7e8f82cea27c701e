import { writable, type Readable } from 'svelte/store';
import type { CorvaneRoutes, DecisionModelOption, Settings } from '$lib/platform/core/records/settings';

export type DecisionModel = Settings['decision_model'];
export type DecisionProvider = 'corvane_pro' | 'openrouter' | 'server';
export const DECISION_USES = ['commands', 'corvane_choice', 'vocabulary', 'skills'] as const;

export function providerOf(config: Pick<DecisionModel, 'provider'>): DecisionProvider {
	return config.provider === 'openrouter' || config.provider === 'server' ? config.provider : 'corvane_pro';
}

/** "$0.150" for 0.00000015 per token; null unless the price is a positive finite number (or such a text). */
export function pricePerMillion(prompt: unknown): string | null {
	if (typeof prompt !== 'number' && typeof prompt !== 'string') return null;
	if (typeof prompt === 'string' && prompt.trim() === '') return null;
	const value = Number(prompt);
	return Number.isFinite(value) && value > 0 ? `$${(value * 1_000_000).toFixed(3)}` : null;
}

export function openrouterOptions(
	models: DecisionModelOption[],
	stored: string | undefined,
	priceLabel: (price: string) => string
): { value: string; label: string }[] {
	const options = models.map((model) => {
		const price = pricePerMillion(model.pricing?.prompt);
		const name = model.name || model.id;
		return { value: model.id, label: price ? `${name} · ${priceLabel(price)}` : name };
	});
	if (stored && !models.some((model) => model.id === stored)) options.unshift({ value: stored, label: stored });
	return options;
}

export interface DecisionCore {
	getCorvaneRoutes(): Promise<CorvaneRoutes>;
	getOpenrouterDecisionModels(): Promise<DecisionModelOption[]>;
	getDecisionModelServerModels(): Promise<string[]>;
}

export interface DecisionView {
	openrouterModels: DecisionModelOption[];
	serverModels: string[];
	routesAsked: boolean;
	/** The cloud decision route's name; null when the routes could not be read or have none. */
	routeName: string | null;
}

export interface DecisionDeps {
	core: DecisionCore;
	config: DecisionModel;
	changed: () => void;
	settled: () => Promise<void>;
}

export function createDecisionModel(deps: DecisionDeps) {
	const { core, config } = deps;
	let current: DecisionView = { openrouterModels: [], serverModels: [], routesAsked: false, routeName: null };
	const view = writable(current);
	let routesRequested = false;
	let destroyed = false;
	const set = (patch: Partial<DecisionView>) => {
		if (destroyed) return;
		current = { ...current, ...patch };
		view.set(current);
	};

	async function loadServerModels(): Promise<void> {
		if (!config.server?.endpoint) return set({ serverModels: [] });
		// The core asks the address it has stored, so the save of a new one goes first.
		await deps.settled();
		try {
			const list = await core.getDecisionModelServerModels();
			set({ serverModels: Array.isArray(list) ? list.filter((name) => typeof name === 'string') : [] });
		} catch {
			set({ serverModels: [] });
		}
	}

	async function load(provider: DecisionProvider): Promise<void> {
		if (provider === 'corvane_pro') {
			if (routesRequested) return;
			routesRequested = true;
			let name: string | null = null;
			try {
				const routes = await core.getCorvaneRoutes();
				name = routes?.systemone ? (routes.systemone.name ?? routes.systemone.id ?? '') : null;
			} catch {
				name = null;
			}
			set({ routesAsked: true, routeName: name });
		} else if (provider === 'openrouter') {
			if (current.openrouterModels.length > 0) return;
			try {
				const list = await core.getOpenrouterDecisionModels();
				set({ openrouterModels: Array.isArray(list) ? list : [] });
			} catch {
				set({ openrouterModels: [] });
			}
		} else await loadServerModels();
	}

	return {
		view: view as Readable<DecisionView>,
		open: () => load(providerOf(config)),
		setEnabled(on: boolean) {
			config.enabled = on;
			for (const use of DECISION_USES) config[use] = on;
			deps.changed();
		},
		setUse(use: (typeof DECISION_USES)[number], on: boolean) {
			config[use] = on;
			deps.changed();
		},
		async setProvider(provider: DecisionProvider) {
			config.provider = provider;
			deps.changed();
			await load(provider);
		},
		setOpenrouterModel(id: string) {
			config.openrouter.model = id;
			deps.changed();
		},
		async endpointLeft() {
			deps.changed();
			await loadServerModels();
		},
		modelLeft() {
			deps.changed();
		},
		destroy() {
			destroyed = true;
		}
	};
}

export type DecisionModelController = ReturnType<typeof createDecisionModel>;
