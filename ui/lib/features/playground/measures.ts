// Pure helpers of the playground: duration and score texts, the failure rule, timing statistics and the
// layouts of the benchmark's charts.
import { m } from '$lib/kit/i18n';
import { estimateTokens } from '$lib/kit/utils';
import type { BenchmarkRun, BenchmarkSnapshot, RunAnswer } from './records';

/** A duration in milliseconds as text: seconds with two decimals from 1000 ms on, else whole milliseconds. */
export function formatMs(ms: number): string {
	// The test comes before rounding: 999.6 stays in milliseconds and reads 1000ms.
	return ms >= 1000 ? `${(ms / 1000).toFixed(2)}s` : `${Math.round(ms)}ms`;
}

/** The count of a text box's token badge; null (no badge) for an empty text. */
export function badgeTokens(text: string): number | null {
	return text ? Math.ceil(estimateTokens(text) * 1.15) : null;
}

export function formatPercent(x: number | null | undefined): string {
	return x === null || x === undefined ? '—' : `${Math.round(100 * x)}%`;
}

export type Tone = 'dim' | 'success' | 'warning' | 'error';

export function scoreColour(x: number | null | undefined): Tone {
	if (x === null || x === undefined) return 'dim';
	if (x >= 0.9) return 'success';
	if (x >= 0.7) return 'warning';
	return 'error';
}

export const TONE_CLASS: Record<Tone, string> = {
	dim: 'opacity-50',
	success: 'text-success-600-400',
	warning: 'text-warning-600-400',
	error: 'text-error-600-400'
};

const unknownError = () => m.settings_local_ai_playground_unknown_error();

/**
 * Runs one playground operation: its answer when successful, else the text the tab shows. A thrown error
 * gives its message (the core client's status text for an HTTP error, never the body's detail).
 */
export async function attempt<T extends RunAnswer>(call: () => Promise<T>): Promise<{ answer: T } | { error: string }> {
	try {
		const answer = await call();
		if (answer?.success) return { answer };
		return { error: answer?.error || unknownError() };
	} catch (error) {
		return { error: (error as Error | undefined)?.message || unknownError() };
	}
}

/** The lines of an embed text: trimmed, empty ones dropped. */
export function embedLines(text: string): string[] {
	return text
		.split(/\r?\n/)
		.map((line) => line.trim())
		.filter(Boolean);
}

export function medianOf(values: readonly number[]): number {
	if (values.length === 0) return 0;
	const sorted = [...values].sort((a, b) => a - b);
	const mid = sorted.length >> 1;
	return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

export interface TimingStats {
	supportTimes: number[];
	embedTimes: number[];
	supportAvg: number;
	supportMedian: number;
	supportMin: number;
	supportMax: number;
	embedAvg: number;
	embedMedian: number;
	embedMin: number;
	embedMax: number;
}

const mean = (values: readonly number[]) =>
	values.length ? values.reduce((sum, value) => sum + value, 0) / values.length : 0;

export const snapshotsOf = (snapshots: readonly BenchmarkSnapshot[] | null | undefined, prefix: string) =>
	(snapshots ?? []).filter((snapshot) => snapshot.label.startsWith(prefix));

export function summarizeSnapshots(snapshots: readonly BenchmarkSnapshot[] | null | undefined): TimingStats | null {
	if (!snapshots?.length) return null;
	const supportTimes = snapshotsOf(snapshots, 'support_').map((s) => s.execution_time_ms);
	const embedTimes = snapshotsOf(snapshots, 'embed_').map((s) => s.execution_time_ms);
	const min = (values: number[]) => (values.length ? Math.min(...values) : 0);
	const max = (values: number[]) => (values.length ? Math.max(...values) : 0);
	return {
		supportTimes,
		embedTimes,
		supportAvg: mean(supportTimes),
		supportMedian: medianOf(supportTimes),
		supportMin: min(supportTimes),
		supportMax: max(supportTimes),
		embedAvg: mean(embedTimes),
		embedMedian: medianOf(embedTimes),
		embedMin: min(embedTimes),
		embedMax: max(embedTimes)
	};
}

export interface SizeGroup {
	inputSize: number;
	avgMs: number;
	minMs: number;
	maxMs: number;
	count: number;
	label: string;
}

export function groupRunsBySize(
	runs: readonly BenchmarkRun[] | null | undefined,
	snapshots: readonly BenchmarkSnapshot[] | null | undefined,
	key: 'input_length' | 'num_texts'
): SizeGroup[] {
	if (!runs?.length || !snapshots?.length) return [];
	const timeOf = new Map(snapshots.map((s) => [s.label, s.execution_time_ms]));
	const groups = new Map<number, number[]>();
	for (const run of runs) {
		const time = timeOf.get(run.label);
		const size = run[key];
		if (time === undefined || size === undefined) continue;
		groups.set(size, [...(groups.get(size) ?? []), time]);
	}
	const unit = key === 'input_length' ? ' chars' : ' texts';
	return [...groups.entries()]
		.sort(([a], [b]) => a - b)
		.map(([size, times]) => ({
			inputSize: size,
			avgMs: mean(times),
			minMs: Math.min(...times),
			maxMs: Math.max(...times),
			count: times.length,
			label: `${size}${unit}`
		}));
}

/** Length of `value` in percent of `scale`; 0 for a scale of 0. */
export const percentOf = (value: number, scale: number) => (scale ? (100 * value) / scale : 0);

const PLOT = 120;
const FRACTIONS = [0.25, 0.5, 0.75, 1];

/** Height in plot units of a time against a scale; 0 for a scale of 0. */
const heightOf = (time: number, scale: number) => (scale ? (PLOT * time) / scale : 0);

export interface BarLayout {
	width: number;
	barWidth: number;
	bars: { x: number; y: number; height: number; number: number | null }[];
	grid: { y: number; label: string }[];
	averageY: number;
}

/** The bar chart of one column: one bar per time, in chart units (plot 120 high, labels below to 150). */
export function barLayout(times: readonly number[], average: number): BarLayout {
	const n = times.length;
	const scale = n ? Math.max(...times) : 1;
	const barWidth = n ? Math.max(20, Math.floor((550 - 3 * n) / n)) : 0;
	const bars = times.map((time, k) => {
		const height = heightOf(time, scale);
		return { x: k * (barWidth + 3), y: PLOT - height, height, number: n <= 12 || k % 3 === 0 ? k + 1 : null };
	});
	return {
		width: n * (barWidth + 3),
		barWidth,
		bars,
		grid: FRACTIONS.map((f) => ({ y: PLOT - PLOT * f, label: formatMs(f * scale) })),
		averageY: PLOT - heightOf(average, scale)
	};
}

export interface SizeLayout {
	points: { x: number; avgY: number; minY: number; maxY: number; label: string; avgText: string }[];
	grid: { y: number; label: string }[];
}

/** Top margin of the size chart above its plot, for the average texts over the highest dots. */
export const SIZE_TOP = 15;

/** The size chart of one column (at least two groups), in units of a 520 × 165 chart. */
export function sizeLayout(groups: readonly SizeGroup[]): SizeLayout {
	const scale = groups.length ? Math.max(...groups.map((g) => g.maxMs)) : 1;
	const y = (time: number) => SIZE_TOP + PLOT - heightOf(time, scale);
	const last = Math.max(1, groups.length - 1);
	return {
		points: groups.map((g, k) => ({
			x: 50 + (460 * k) / last,
			avgY: y(g.avgMs),
			minY: y(g.minMs),
			maxY: y(g.maxMs),
			label: g.label,
			avgText: formatMs(g.avgMs)
		})),
		grid: FRACTIONS.map((f) => ({ y: SIZE_TOP + PLOT - PLOT * f, label: formatMs(f * scale) }))
	};
}
