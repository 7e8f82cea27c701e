// The Pocket TTS block's state: the custom models, the status, the poll while a model loads or voices are
// prepared, the precompute and its messages.
import { writable, type Readable } from 'svelte/store';
import type { PocketTtsModel, PocketTtsStatus, PrecomputeResult } from '$lib/platform/core/records/settings';

export const POLL_TICK_MS = 1000;
/** The core may not have begun to load yet right after a change: the poll lives at least this many ticks. */
export const EXPECT_LOAD_TICKS = 3;
export const MESSAGE_MS = 6000;
export const TTS_ANCHORS = ['pronunciation', 'shut-up-key'] as const;

export const is24lModel = (model: string): boolean => model.endsWith('_24l');

export interface PocketTtsCore {
	getPocketTtsStatus(): Promise<PocketTtsStatus>;
	getPocketTtsModels(): Promise<PocketTtsModel[]>;
	precomputePocketTtsVoices(): Promise<PrecomputeResult>;
}

export type PocketTtsMessage = { kind: 'done'; count: number } | { kind: 'up_to_date' } | { kind: 'wait' };

export interface PocketTtsView {
	customModels: string[];
	model: string;
	version: string;
	hasHighQuality: boolean;
	/** The loading banner: a poll runs. */
	loading: boolean;
	precomputeRunning: boolean;
	precomputeStarting: boolean;
	current: number;
	total: number;
	voice: string;
	message: PocketTtsMessage | null;
}

export interface PocketTts extends Readable<PocketTtsView> {
	/** The custom models and the status, when the block opens. */
	open(storedCustomModel: string | null | undefined): Promise<void>;
	/** A status read outside a poll; a failure changes nothing. */
	refresh(): Promise<void>;
	startPolling(expectLoad: boolean): void;
	/** A quality or model change: the name shown is no longer the one that will load. */
	clearModel(): void;
	precompute(): Promise<void>;
	destroy(): void;
}

export function createPocketTts(core: PocketTtsCore, log: (...args: unknown[]) => void = console.error): PocketTts {
	let view: PocketTtsView = {
		customModels: [],
		model: '',
		version: '',
		hasHighQuality: true,
		loading: false,
		precomputeRunning: false,
		precomputeStarting: false,
		current: 0,
		total: 0,
		voice: '',
		message: null
	};
	const store = writable(view);
	let destroyed = false;
	const set = (patch: Partial<PocketTtsView>) => {
		if (!destroyed) store.set((view = { ...view, ...patch }));
	};

	const fromStatus = (status: PocketTtsStatus): Partial<PocketTtsView> => ({
		model: status.model ?? '',
		version: status.version ?? '',
		hasHighQuality: status.has_high_quality ?? true
	});

	let messageTimer: ReturnType<typeof setTimeout> | null = null;
	function show(message: PocketTtsMessage) {
		if (messageTimer) clearTimeout(messageTimer);
		set({ message });
		messageTimer = setTimeout(() => {
			messageTimer = null;
			set({ message: null });
		}, MESSAGE_MS);
	}

	let poll: ReturnType<typeof setInterval> | null = null;
	let ticking = false;
	let ticks = 0;
	let expectLoad = false;
	const stopPolling = () => {
		if (poll) clearInterval(poll);
		poll = null;
	};

	async function tick() {
		if (ticking) return;
		ticking = true;
		const mine = poll;
		try {
			let status: PocketTtsStatus;
			try {
				status = await core.getPocketTtsStatus();
			} catch {
				if (poll === mine) stopPolling();
				set({ loading: false, precomputeRunning: false });
				return;
			}
			if (poll !== mine || destroyed) return;
			const wasRunning = view.precomputeRunning;
			const running = Boolean(status.precompute_running);
			if (wasRunning && !running) show({ kind: 'done', count: status.precompute_total ?? 0 });
			ticks++;
			if (status.is_loading || ticks >= EXPECT_LOAD_TICKS) expectLoad = false;
			const done = !status.is_loading && !running && !expectLoad;
			if (done) stopPolling();
			set({
				...fromStatus(status),
				precomputeRunning: running,
				current: status.precompute_current ?? 0,
				total: status.precompute_total ?? 0,
				voice: status.precompute_voice ?? '',
				...(done ? { loading: false } : {})
			});
		} finally {
			ticking = false;
		}
	}

	function startPolling(expect: boolean) {
		stopPolling();
		expectLoad = expect;
		ticks = 0;
		set({ loading: true });
		poll = setInterval(() => void tick(), POLL_TICK_MS);
	}

	async function refresh() {
		try {
			set(fromStatus(await core.getPocketTtsStatus()));
		} catch {
			// the shown values stay
		}
	}

	return {
		subscribe: store.subscribe,
		async open(stored) {
			const models = core.getPocketTtsModels().then(
				(list) => (Array.isArray(list) ? list : []).filter((m) => m.quality === 'Custom').map((m) => m.id),
				() => (stored ? [stored] : [])
			);
			await Promise.all([models.then((customModels) => set({ customModels })), refresh()]);
		},
		refresh,
		startPolling,
		clearModel: () => set({ model: '' }),
		async precompute() {
			if (view.precomputeStarting || view.precomputeRunning || view.loading) return;
			set({ precomputeStarting: true });
			try {
				const answer = await core.precomputePocketTtsVoices();
				if (answer.started || answer.reason === 'already running') {
					if (messageTimer) clearTimeout(messageTimer);
					set({ message: null, precomputeRunning: true, total: answer.total ?? 0, current: 0 });
					startPolling(false);
				} else if (answer.reason === 'nothing to do') show({ kind: 'up_to_date' });
				else if (answer.reason === 'model loading') show({ kind: 'wait' });
			} catch (error) {
				log('Precomputing the Pocket TTS voices failed:', error);
			} finally {
				set({ precomputeStarting: false });
			}
		},
		destroy() {
			stopPolling();
			if (messageTimer) clearTimeout(messageTimer);
			destroyed = true;
		}
	};
}
