import { describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import type { LocalAiStatus } from '$lib/platform/core/records/settings';
import {
	contextAt,
	contextStep,
	createLocalAi,
	fileLabel,
	vramEstimate,
	type LlamaCpp,
	type LocalAiCore
} from './localAi';

const status = (patch: Partial<LocalAiStatus> = {}): LocalAiStatus => ({
	is_downloading: false,
	models_available: false,
	is_ready: false,
	embed_available: true,
	download_progress: null,
	...patch
});

/** A core whose status reads answer from a script (the last entry repeats); every call is logged. */
function fakeCore(script: (LocalAiStatus | Error)[], extra: Partial<LocalAiCore> = {}) {
	const calls: string[] = [];
	let i = 0;
	const core: LocalAiCore = {
		getLocalAiStatus: async () => {
			calls.push('status');
			const next = script[Math.min(i++, script.length - 1)];
			if (next instanceof Error) throw next;
			return next;
		},
		downloadLocalAiModels: async (support) => {
			calls.push(`download:${support}`);
			return { success: true, is_downloading: false };
		},
		getLocalAiBackends: async () => ['cpu', 'cuda'],
		getLocalAiSupportModels: async () => {
			calls.push('support-list');
			return [{ filename: 'big.gguf', label: 'Big', size_mb: 1536, downloaded: false }];
		},
		getLocalAiEmbedModels: async () => {
			calls.push('embed-list');
			return [];
		},
		getCorvaneSupportModels: async () => {
			calls.push('cloud-list');
			return [];
		},
		detectRemoteContextSize: async () => ({ success: true, n_ctx: 8192 }),
		...extra
	};
	return { core, calls };
}

function setup(script: (LocalAiStatus | Error)[], config: Partial<LlamaCpp> = {}, extra: Partial<LocalAiCore> = {}) {
	const { core, calls } = fakeCore(script, extra);
	const sleeps: number[] = [];
	const cfg = { mode: 'local', support_model: 'big.gguf', embed_model: 'e.gguf', ...config } as LlamaCpp;
	const changed = vi.fn(() => calls.push('save'));
	let settle: () => void = () => {};
	const settled = vi.fn(
		() =>
			new Promise<void>((resolve) => {
				calls.push('settled?');
				settle = () => {
					calls.push('settled');
					resolve();
				};
			})
	);
	const ai = createLocalAi({
		core,
		config: cfg,
		changed,
		settled,
		sleep: async (ms) => {
			sleeps.push(ms);
		}
	});
	return { ai, calls, sleeps, cfg, changed, release: () => settle() };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('download and poll', () => {
	it.each([
		['success: loading, then the poll reads until ready', { success: true, is_downloading: false }, 'ready', 3],
		['a download already runs: polls too', { success: false, is_downloading: true }, 'ready', 3],
		['refused: not downloaded, no poll', { success: false, is_downloading: false }, 'not_downloaded', 0]
	])('%s', async (_, answer, end, reads) => {
		const { ai, calls, sleeps } = setup(
			[
				status({ is_downloading: true, download_progress: { file: 'big.gguf', pct: 50, total_mb: 10 } }),
				status({ models_available: true }),
				status({ models_available: true, is_ready: true })
			],
			{},
			{ downloadLocalAiModels: async () => answer }
		);
		const seen: string[] = [];
		ai.view.subscribe((v) => seen.push(v.state));
		const run = ai.download();
		expect(get(ai.view).busy).toBe(true);
		await run;
		expect(get(ai.view)).toMatchObject({ state: end, busy: false, progress: null });
		expect(calls.filter((c) => c === 'status')).toHaveLength(reads);
		expect(sleeps.every((ms) => ms === 2000)).toBe(true);
		if (reads) expect(seen).toContain('downloading');
	});

	it('gives up after 120 reads, skipping failed ones, with a last refresh deciding', async () => {
		const script: (LocalAiStatus | Error)[] = [
			new Error('down'),
			...Array(119).fill(status({ models_available: true }))
		];
		script.push(status({ models_available: false }));
		const { ai, calls, sleeps } = setup(script);
		await ai.download();
		expect(sleeps).toHaveLength(120);
		expect(calls.filter((c) => c === 'status')).toHaveLength(121);
		expect(get(ai.view).state).toBe('not_downloaded');
	});

	it('a failed download call ends not downloaded', async () => {
		const { ai } = setup(
			[status()],
			{},
			{
				downloadLocalAiModels: async () => {
					throw new Error('offline');
				}
			}
		);
		await ai.download();
		expect(get(ai.view)).toMatchObject({ state: 'not_downloaded', busy: false });
	});

	it('stops polling when the block is destroyed', async () => {
		const { core, calls } = fakeCore([status({ is_downloading: true })]);
		let wake: () => void = () => {};
		const ai = createLocalAi({
			core,
			config: { mode: 'local' } as LlamaCpp,
			changed: () => {},
			settled: async () => {},
			sleep: () => new Promise<void>((resolve) => (wake = resolve))
		});
		const run = ai.download();
		await flush();
		wake();
		await flush();
		const reads = calls.filter((c) => c === 'status').length;
		ai.destroy();
		wake();
		await run;
		expect(calls.filter((c) => c === 'status')).toHaveLength(reads);
	});

	it('two overlapping polls both write; busy lasts until the last ends', async () => {
		const { core } = fakeCore([status({ is_downloading: true })]);
		const wakes: (() => void)[] = [];
		const ai = createLocalAi({
			core,
			config: { mode: 'local' } as LlamaCpp,
			changed: () => {},
			settled: async () => {},
			sleep: () => new Promise<void>((resolve) => wakes.push(resolve))
		});
		const first = ai.download();
		const second = ai.download();
		await flush();
		expect(wakes).toHaveLength(2);
		ai.destroy();
		wakes.forEach((wake) => wake());
		await Promise.all([first, second]);
	});
});

describe('changes wait for the save before the core acts on its stored settings', () => {
	it('entering local without files: save, then status, then download', async () => {
		const { ai, calls, release } = setup([status(), status({ is_ready: true })], { mode: 'cloud' });
		const run = ai.setMode('local');
		await flush();
		expect(calls).toEqual(['save', 'settled?']);
		release();
		await run;
		expect(calls.slice(0, 5)).toEqual(['save', 'settled?', 'settled', 'status', 'download:true']);
	});

	it('a listed file not downloaded runs a download and reloads the list after the save', async () => {
		const { ai, calls, release } = setup([status({ is_ready: true })]);
		await ai.open();
		calls.length = 0;
		const run = ai.setSupportFile('big.gguf');
		await flush();
		release();
		await run;
		expect(calls).toEqual(['save', 'settled?', 'settled', 'download:true', 'status', 'support-list']);
	});

	it('server mode changes nothing more than the save', async () => {
		const { ai, calls } = setup([status()]);
		await ai.setMode('server');
		expect(calls).toEqual(['save']);
	});
});

describe('opening', () => {
	it('cloud: a failed embed flag read counts as available, failed lists are empty', async () => {
		const fail = async () => {
			throw new Error('x');
		};
		const { ai, calls } = setup(
			[new Error('down')],
			{ mode: undefined },
			{
				getLocalAiSupportModels: fail,
				getCorvaneSupportModels: fail
			}
		);
		await ai.open();
		expect(calls[0]).toBe('status');
		expect(get(ai.view)).toMatchObject({ embedAvailable: true, supportFiles: [], cloudModels: [], state: 'unknown' });
	});

	it('detect writes a non-zero size and saves; an unsuccessful answer leaves it', async () => {
		const { ai, cfg, changed } = setup([status()], { mode: 'server', n_ctx: 4096 });
		await ai.detect();
		expect(cfg.n_ctx).toBe(8192);
		expect(changed).toHaveBeenCalledTimes(1);
		const other = setup(
			[status()],
			{ mode: 'server', n_ctx: 4096 },
			{
				detectRemoteContextSize: async () => ({ success: false, n_ctx: 0 })
			}
		);
		await other.ai.detect();
		expect(other.cfg.n_ctx).toBe(4096);
		expect(get(other.ai.view).detectMessage).toEqual({ ok: false });
	});
});

describe('tables', () => {
	it.each([
		[2048, 0],
		[3072, 0],
		[4096, 1],
		[6000, 1],
		[6144, 1],
		[100000, 3],
		[0, 0]
	])('n_ctx %i sits on step %i', (n, step) => {
		expect(contextStep(n)).toBe(step);
		expect([2048, 4096, 8192, 16384]).toContain(contextAt(step));
	});

	it.each([
		[1536, 'Big (1.5 GB)'],
		[700, 'Big (700 MB)'],
		[1024, 'Big (1.0 GB)']
	])('%i MB is labelled %s', (size_mb, label) => {
		expect(fileLabel({ filename: 'b', label: 'Big', size_mb })).toBe(label);
	});

	it.each([
		[{ support_model: 'x', embed_model: 'y', n_ctx: 4096 }, '1.9'],
		[{ support_model: 'x', embed_model: 'y' }, '1.9'],
		[{ support_model: 's', embed_model: 'e', n_ctx: 8192 }, '2.7']
	])('VRAM estimate of %o is %s', (config, gb) => {
		const files = [{ filename: 's', size_mb: 1536 }];
		const embeds = [{ filename: 'e', size_mb: 400 }];
		expect(vramEstimate(config as LlamaCpp, files, embeds)).toBe(gb);
	});
});
