import { writable, type Readable } from 'svelte/store';
import type {
	ContextSizeRequest,
	ContextSizeResult,
	CorvaneSupportModel,
	LocalAiDownload,
	LocalAiModelOption,
	LocalAiStatus,
	Settings
} from '$lib/platform/core/records/settings';

export type LlamaCpp = Settings['llama_cpp'];
export type LocalAiMode = 'cloud' | 'local' | 'server';
export type DownloadState = 'unknown' | 'downloading' | 'loading' | 'ready' | 'not_downloaded';
export type DownloadProgress = NonNullable<LocalAiStatus['download_progress']>;

export const CONTEXT_STEPS = [2048, 4096, 8192, 16384] as const;
export const DEFAULT_N_CTX = 4096;
export const POLL_READS = 120;
export const POLL_INTERVAL_MS = 2000;

/** A block without a stored mode shows and behaves as "cloud"; the mode is written only when chosen. */
export function modeOf(config: Pick<LlamaCpp, 'mode'>): LocalAiMode {
	return config.mode === 'local' || config.mode === 'server' ? config.mode : 'cloud';
}

export function contextOf(config: Pick<LlamaCpp, 'n_ctx'>): number {
	return typeof config.n_ctx === 'number' && Number.isFinite(config.n_ctx) ? config.n_ctx : DEFAULT_N_CTX;
}

/** The slider position of a size: its step, else the nearest one, the smaller on a tie. */
export function contextStep(nCtx: number): number {
	let best = 0;
	CONTEXT_STEPS.forEach((size, i) => {
		if (Math.abs(size - nCtx) < Math.abs(CONTEXT_STEPS[best] - nCtx)) best = i;
	});
	return best;
}

export function contextAt(position: number): number {
	return CONTEXT_STEPS[position] ?? CONTEXT_STEPS[0];
}

export const contextMark = (size: number): string => `${size / 1024}k`;

export function sizeText(sizeMb: number): string {
	return sizeMb >= 1024 ? `${(sizeMb / 1024).toFixed(1)} GB` : `${sizeMb} MB`;
}

export function fileLabel(file: LocalModelFile): string {
	const label = file.label || file.filename;
	return typeof file.size_mb === 'number' ? `${label} (${sizeText(file.size_mb)})` : label;
}

export type LocalModelFile = LocalAiModelOption;

/** GB of graphics memory the chosen files and context are expected to take, one decimal. */
export function vramEstimate(
	config: Pick<LlamaCpp, 'support_model' | 'embed_model' | 'n_ctx'>,
	supportFiles: LocalModelFile[],
	embedFiles: LocalModelFile[]
): string {
	const size = (files: LocalModelFile[], name: string, fallback: number) =>
		files.find((file) => file.filename === name)?.size_mb ?? fallback;
	const mb =
		size(supportFiles, config.support_model, 1280) +
		size(embedFiles, config.embed_model, 250) +
		Math.ceil((contextOf(config) / 1024) * 100);
	return (mb / 1024).toFixed(1);
}

export type Option = { value: string; label: string };

/** The file choices; an empty list still shows the stored value. */
export function fileOptions(files: LocalModelFile[], stored: string | undefined): Option[] {
	if (files.length === 0) return [{ value: stored ?? '', label: stored ?? '' }];
	return files.map((file) => ({ value: file.filename, label: fileLabel(file) }));
}

export function cloudOptions(models: CorvaneSupportModel[], defaultLabel: (model: string) => string): Option[] {
	const fallback = models.find((model) => model.is_default) ?? models[0];
	return [
		{ value: '', label: defaultLabel(fallback?.name ?? '') },
		...models.map((model) => ({ value: model.id, label: model.name }))
	];
}

export interface LocalAiCore {
	getLocalAiStatus(): Promise<LocalAiStatus>;
	downloadLocalAiModels(support: boolean): Promise<LocalAiDownload>;
	getLocalAiBackends(): Promise<string[]>;
	getLocalAiSupportModels(): Promise<LocalModelFile[]>;
	getLocalAiEmbedModels(): Promise<LocalModelFile[]>;
	getCorvaneSupportModels(): Promise<CorvaneSupportModel[]>;
	detectRemoteContextSize(body: ContextSizeRequest): Promise<ContextSizeResult>;
}

export type DetectMessage = { ok: true; value: number } | { ok: false } | null;

export interface LocalAiView {
	backends: string[];
	supportFiles: LocalModelFile[];
	embedFiles: LocalModelFile[];
	cloudModels: CorvaneSupportModel[];
	state: DownloadState;
	progress: DownloadProgress | null;
	/** A download (with its poll) runs. */
	busy: boolean;
	embedAvailable: boolean;
	detecting: boolean;
	detectMessage: DetectMessage;
}

export interface LocalAiDeps {
	core: LocalAiCore;
	/** The block's object, changed in place. */
	config: LlamaCpp;
	/** A field changed: the section saves the whole settings. */
	changed: () => void;
	/** Ends once the saves asked for so far have ended: the core acts on its stored settings. */
	settled: () => Promise<void>;
	sleep?: (ms: number) => Promise<void>;
}

export interface LocalAi {
	readonly view: Readable<LocalAiView>;
	open(): Promise<void>;
	setMode(mode: LocalAiMode): Promise<void>;
	setCloudModel(id: string): void;
	setBackend(name: string): Promise<void>;
	setSupportFile(name: string): Promise<void>;
	setEmbedFile(name: string): Promise<void>;
	download(support?: boolean): Promise<void>;
	downloadEmbed(): Promise<void>;
	detect(): Promise<void>;
	/** The state lives only while the block is shown: a running poll stops here. */
	destroy(): void;
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
const orEmpty = <T>(read: Promise<T[]>): Promise<T[]> =>
	read.then(
		(list) => (Array.isArray(list) ? list : []),
		() => []
	);

export function createLocalAi(deps: LocalAiDeps): LocalAi {
	const { core, config } = deps;
	const sleep = deps.sleep ?? wait;
	let current: LocalAiView = {
		backends: [],
		supportFiles: [],
		embedFiles: [],
		cloudModels: [],
		state: 'unknown',
		progress: null,
		busy: false,
		embedAvailable: true,
		detecting: false,
		detectMessage: null
	};
	const view = writable(current);
	let downloads = 0;
	let destroyed = false;
	const set = (patch: Partial<LocalAiView>) => {
		if (destroyed) return;
		current = { ...current, ...patch };
		view.set(current);
	};
	const change = () => deps.changed();

	void orEmpty(core.getLocalAiBackends()).then((backends) => set({ backends }));

	async function refresh(): Promise<DownloadState> {
		let state: DownloadState;
		let progress: DownloadProgress | null = null;
		try {
			const status = await core.getLocalAiStatus();
			if (status.is_downloading) {
				state = 'downloading';
				progress = status.download_progress ?? null;
			} else state = status.models_available ? 'ready' : 'not_downloaded';
		} catch {
			state = 'unknown';
		}
		set({ state, progress });
		return state;
	}

	async function poll(): Promise<void> {
		for (let read = 0; read < POLL_READS; read++) {
			await sleep(POLL_INTERVAL_MS);
			if (destroyed) return;
			let status: LocalAiStatus;
			try {
				status = await core.getLocalAiStatus();
			} catch {
				continue;
			}
			if (destroyed) return;
			if (status.is_downloading) set({ state: 'downloading', progress: status.download_progress ?? null });
			else if (status.is_ready) return set({ state: 'ready', progress: null });
			else if (status.models_available) set({ state: 'loading' });
			else return set({ state: 'not_downloaded' });
		}
		if (!destroyed) await refresh();
	}

	async function loadingPoll(): Promise<void> {
		set({ state: 'loading' });
		await poll();
	}

	async function download(support = true): Promise<void> {
		downloads++;
		set({ busy: true, state: 'downloading', progress: null });
		try {
			let answer: LocalAiDownload | null = null;
			try {
				answer = await core.downloadLocalAiModels(support);
			} catch {
				answer = null;
			}
			if (answer?.success) await loadingPoll();
			else if (answer?.is_downloading) await poll();
			else set({ state: 'not_downloaded' });
		} finally {
			downloads--;
			set({ busy: downloads > 0 });
		}
	}

	async function readEmbedFlag(): Promise<void> {
		let available = true;
		try {
			available = (await core.getLocalAiStatus()).embed_available === true;
		} catch {
			available = true;
		}
		set({ embedAvailable: available });
	}

	const loadCloud = async () => set({ cloudModels: await orEmpty(core.getCorvaneSupportModels()) });
	const loadSupport = async () => set({ supportFiles: await orEmpty(core.getLocalAiSupportModels()) });
	const loadEmbed = async () => set({ embedFiles: await orEmpty(core.getLocalAiEmbedModels()) });
	const missing = (state: DownloadState) => state === 'not_downloaded' || state === 'unknown';
	const needsDownload = (files: LocalModelFile[], name: string) =>
		files.some((file) => file.filename === name && !file.downloaded);

	return {
		view,
		async open() {
			const mode = modeOf(config);
			if (mode === 'local') await refresh();
			else if (mode === 'cloud') await readEmbedFlag();
			await Promise.all([loadSupport(), loadEmbed(), loadCloud()]);
		},
		async setMode(mode) {
			config.mode = mode;
			change();
			if (mode === 'server') return;
			await deps.settled();
			if (mode === 'local') {
				if (missing(await refresh())) await download();
			} else await Promise.all([readEmbedFlag(), loadCloud()]);
		},
		setCloudModel(id) {
			config.support_cloud_model = id;
			change();
		},
		async setBackend(name) {
			config.gpu_backend = name;
			change();
			if (modeOf(config) !== 'local') return;
			await deps.settled();
			const state = await refresh();
			if (missing(state)) await download();
			else if (state === 'ready') await loadingPoll();
		},
		async setSupportFile(name) {
			config.support_model = name;
			change();
			if (modeOf(config) !== 'local') return;
			await deps.settled();
			if (needsDownload(current.supportFiles, name)) {
				await download();
				await loadSupport();
			} else await loadingPoll();
		},
		async setEmbedFile(name) {
			config.embed_model = name;
			change();
			if (modeOf(config) === 'server') return;
			await deps.settled();
			if (needsDownload(current.embedFiles, name)) {
				await download();
				await loadEmbed();
			} else await loadingPoll();
		},
		download,
		async downloadEmbed() {
			downloads++;
			set({ busy: true });
			let failed = false;
			try {
				await core.downloadLocalAiModels(false);
			} catch {
				failed = true;
			} finally {
				downloads--;
				set({ busy: downloads > 0 });
			}
			if (!failed) await Promise.all([readEmbedFlag(), loadEmbed()]);
		},
		async detect() {
			set({ detecting: true, detectMessage: null });
			let message: DetectMessage = { ok: false };
			try {
				const answer = await core.detectRemoteContextSize({
					host: config.support_remote_host,
					port: config.support_remote_port
				});
				if (answer?.success && answer.n_ctx) {
					config.n_ctx = answer.n_ctx;
					change();
					message = { ok: true, value: answer.n_ctx };
				}
			} catch {
				message = { ok: false };
			}
			set({ detecting: false, detectMessage: message });
		},
		destroy() {
			destroyed = true;
		}
	};
}
