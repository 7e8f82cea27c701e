import { describe, expect, it } from 'vitest';
import { ApiError } from '$lib/platform/core';
import { estimateTokens } from '$lib/kit/utils';
import {
	attempt,
	badgeTokens,
	barLayout,
	embedLines,
	formatMs,
	formatPercent,
	groupRunsBySize,
	medianOf,
	scoreColour,
	sizeLayout,
	summarizeSnapshots
} from './measures';

const snap = (label: string, ms: number) => ({ label, execution_time_ms: ms, formatted_execution_time: `${ms}ms` });

describe('texts', () => {
	it.each([
		[850, '850ms'],
		[999.4, '999ms'],
		[999.6, '1000ms'],
		[1000, '1.00s'],
		[1500, '1.50s'],
		[61234, '61.23s'],
		[0, '0ms']
	])('formatMs(%s) = %s', (ms, text) => expect(formatMs(ms)).toBe(text));

	it('the badge is the estimate × 1.15 rounded up, none for an empty text', () => {
		expect(badgeTokens('')).toBeNull();
		for (const text of ['a', 'Hello there, pilot.', 'x'.repeat(100_000)]) {
			expect(badgeTokens(text)).toBe(Math.ceil(estimateTokens(text) * 1.15));
		}
	});

	it.each([
		[null, '—', 'dim'],
		[undefined, '—', 'dim'],
		[0.9, '90%', 'success'],
		[0.8999, '90%', 'warning'],
		[0.7, '70%', 'warning'],
		[0.69, '69%', 'error'],
		[0, '0%', 'error'],
		[1, '100%', 'success']
	])('score %s reads %s in %s', (x, text, tone) => {
		expect(formatPercent(x)).toBe(text);
		expect(scoreColour(x)).toBe(tone);
	});

	it('embed lines are trimmed and empty ones dropped', () => {
		expect(embedLines('  alpha  \n\n \t\r\nbeta\n')).toEqual(['alpha', 'beta']);
		expect(embedLines(' \n \n')).toEqual([]);
	});
});

describe('failure rule', () => {
	const validation = new ApiError(
		{ method: 'POST', url: '/settings/local-ai/playground/chat' },
		{
			url: 'http://127.0.0.1/x',
			ok: false,
			status: 422,
			statusText: 'Unprocessable Entity',
			body: { detail: 'bad top_k' }
		},
		'Validation Error'
	);
	it.each([
		['success', () => Promise.resolve({ success: true, x: 1 }), { answer: { success: true, x: 1 } }],
		[
			'failure with error',
			() => Promise.resolve({ success: false, error: 'model not loaded' }),
			{ error: 'model not loaded' }
		],
		[
			'failure without error',
			() => Promise.resolve({ success: false, error: '' }),
			{ error: 'An unknown error occurred' }
		],
		['422 with a detail', () => Promise.reject(validation), { error: 'Validation Error' }],
		['network failure', () => Promise.reject(new TypeError('Failed to fetch')), { error: 'Failed to fetch' }],
		['empty message', () => Promise.reject(new Error('')), { error: 'An unknown error occurred' }]
	])('%s', async (_name, call, outcome) => {
		expect(await attempt(call as () => Promise<{ success: boolean }>)).toEqual(outcome);
	});
});

describe('statistics', () => {
	it.each([
		[[], 0],
		[[7], 7],
		[[9, 1, 5], 5],
		[[4, 1, 3, 2], 2.5]
	])('medianOf(%j) = %s', (values, median) => expect(medianOf(values)).toBe(median));

	it('summarizes support_ and embed_ snapshots apart; a bare "support" label counts in neither', () => {
		expect(summarizeSnapshots([])).toBeNull();
		expect(summarizeSnapshots(undefined)).toBeNull();
		const stats = summarizeSnapshots([
			snap('support_a', 100),
			snap('support', 5000),
			snap('support_b', 300),
			snap('support_c', 200)
		]);
		expect(stats).toMatchObject({
			supportTimes: [100, 300, 200],
			supportAvg: 200,
			supportMedian: 200,
			supportMin: 100,
			supportMax: 300,
			embedTimes: [],
			embedAvg: 0,
			embedMedian: 0,
			embedMin: 0,
			embedMax: 0
		});
	});

	it('groups runs by size in numeric order; runs without a time are left out, the later of two labels counts', () => {
		const snapshots = [snap('s1', 10), snap('s2', 30), snap('s3', 50), snap('s3', 40), snap('s4', 7)];
		const runs = [
			{ label: 's1', input_length: 500 },
			{ label: 's2', input_length: 100 },
			{ label: 's3', input_length: 2000 },
			{ label: 's4', input_length: 100 },
			{ label: 'nothing', input_length: 9000 }
		];
		expect(groupRunsBySize(runs, snapshots, 'input_length')).toEqual([
			{ inputSize: 100, avgMs: 18.5, minMs: 7, maxMs: 30, count: 2, label: '100 chars' },
			{ inputSize: 500, avgMs: 10, minMs: 10, maxMs: 10, count: 1, label: '500 chars' },
			{ inputSize: 2000, avgMs: 40, minMs: 40, maxMs: 40, count: 1, label: '2000 chars' }
		]);
		expect(groupRunsBySize([{ label: 's1', num_texts: 4 }], snapshots, 'num_texts')[0].label).toBe('4 texts');
		expect(groupRunsBySize([], snapshots, 'num_texts')).toEqual([]);
		expect(groupRunsBySize(runs, undefined, 'input_length')).toEqual([]);
	});
});

describe('chart layouts', () => {
	const numbered = (n: number) =>
		barLayout(
			Array.from({ length: n }, (_, k) => k + 1),
			1
		)
			.bars.map((bar) => bar.number)
			.filter((number) => number !== null);

	it.each([
		[10, 52, 550],
		[30, 20, 690],
		[1, 547, 550]
	])('%s bars are %s wide, the chart %s units', (n, barWidth, width) => {
		const chart = barLayout(Array(n).fill(5), 5);
		expect(chart.barWidth).toBe(barWidth);
		expect(chart.width).toBe(width);
		expect(chart.bars[n - 1].x).toBe((n - 1) * (barWidth + 3));
	});

	it('numbers every bar up to 12, above that bars 1, 4, 7, …', () => {
		expect(numbered(12)).toHaveLength(12);
		expect(numbered(13)).toEqual([1, 4, 7, 10, 13]);
	});

	it('scales bars, grid and average by the largest time; all zero puts everything on the baseline', () => {
		const chart = barLayout([50, 100], 75);
		expect(chart.bars.map((bar) => [bar.y, bar.height])).toEqual([
			[60, 60],
			[0, 120]
		]);
		expect(chart.averageY).toBe(30);
		expect(chart.grid.map((line) => line.label)).toEqual(['25ms', '50ms', '75ms', '100ms']);
		const zero = barLayout([0, 0, 0], 0);
		expect(zero.bars.every((bar) => bar.height === 0 && bar.y === 120)).toBe(true);
		expect(zero.averageY).toBe(120);
	});

	it('spreads size groups from 50 to 510 and keeps an all-zero scale on the baseline', () => {
		const group = (avgMs: number, minMs: number, maxMs: number) => ({
			inputSize: 1,
			avgMs,
			minMs,
			maxMs,
			count: 1,
			label: ''
		});
		const chart = sizeLayout([group(10, 5, 20), group(20, 10, 40), group(0, 0, 0)]);
		expect(chart.points.map((p) => p.x)).toEqual([50, 280, 510]);
		expect(chart.points[1].maxY).toBe(15);
		expect(chart.points[1].minY).toBe(15 + 120 - 30);
		const flat = sizeLayout([group(0, 0, 0), group(0, 0, 0)]);
		expect(flat.points.every((p) => p.avgY === 135)).toBe(true);
	});
});
