// How one terminal line is drawn: its kind, the rule and spacing above it, its badge, its token and timing details.
import { formatNumber, m } from '$lib/kit/i18n';
import type { TerminalEntry } from '$lib/features/workspace';

export type LineKind = 'bubble' | 'badge';

export function lineKind(entry: Pick<TerminalEntry, 'source'>): LineKind | null {
	if (entry.source === 'user' || entry.source === 'corvane') return 'bubble';
	if (entry.source === 'system') return 'badge';
	return null;
}

type Neighbour = Pick<TerminalEntry, 'logType' | 'source' | 'corvaneName'>;

/** A rule before a line of another Corvane than the line before it, in the channel view only. */
export function hasDivider(entry: Neighbour, previous: Neighbour | undefined, channel: boolean): boolean {
	return (
		channel && !!previous && !!entry.corvaneName && !!previous.corvaneName && entry.corvaneName !== previous.corvaneName
	);
}

const CLOSE_KINDS = ['mcp', 'skill', 'memory'];

/** Space above a line, in rem. */
export function lineSpacing(entry: Neighbour, previous: Neighbour | undefined, divider: boolean): number {
	if (!previous) return 0;
	const system = entry.source === 'system';
	if (divider && !system) return 0;
	if (CLOSE_KINDS.includes(entry.logType) && CLOSE_KINDS.includes(previous.logType)) return 1;
	return system ? 1.5 : 2;
}

export interface RequestUsage {
	input_tokens?: number;
	cached_tokens?: number;
	output_tokens?: number;
	tool_calls?: string[];
}

export interface TokenUsageRecord extends RequestUsage {
	requests?: RequestUsage[];
}

export const usageOf = (entry: TerminalEntry): TokenUsageRecord | null =>
	entry.token_usage && typeof entry.token_usage === 'object' ? (entry.token_usage as TokenUsageRecord) : null;

/** What the answer's context held: the last request's input, else the whole turn. */
export function contextSize(usage: TokenUsageRecord): number {
	const requests = usage.requests ?? [];
	if (requests.length > 0) return requests[requests.length - 1].input_tokens ?? 0;
	return (usage.input_tokens ?? 0) + (usage.output_tokens ?? 0);
}

const ACTIVATIONS = ['activate_capability', 'activate_skill', 'activate_mcp_server'];

function purposeOf(request: RequestUsage): string {
	const calls = request.tool_calls ?? [];
	if (calls.length === 0) return m.message_tokens_purpose_reply();
	if (calls.every((call) => ACTIVATIONS.includes(call))) return m.message_tokens_purpose_activate();
	return calls.join(', ');
}

const counts = (usage: RequestUsage) => ({
	input: formatNumber(usage.input_tokens ?? 0),
	cached: formatNumber(usage.cached_tokens ?? 0),
	output: formatNumber(usage.output_tokens ?? 0)
});

export function tokenTooltip(usage: TokenUsageRecord): string {
	const requests = usage.requests ?? [];
	if (requests.length === 0) return m.message_tokens_tooltip(counts(usage));
	return [
		m.message_tokens_context({ tokens: formatNumber(contextSize(usage)) }),
		'',
		...requests.map((request, i) =>
			m.message_tokens_request({ index: String(i + 1), purpose: purposeOf(request), ...counts(request) })
		),
		'',
		m.message_tokens_turn(counts(usage))
	].join('\n');
}

export type Intent = 'command' | 'warning' | 'danger' | 'success' | 'mcp' | 'skill' | 'memory' | 'info' | 'neutral';
export type BadgeIcon =
	| 'command'
	| 'lightning'
	| 'warning'
	| 'error'
	| 'check'
	| 'plug'
	| 'puzzle'
	| 'brain'
	| 'rocket'
	| 'info'
	| 'system'
	| null;

const BY_KIND: Record<string, [Intent, BadgeIcon]> = {
	warning: ['warning', 'warning'],
	error: ['danger', 'error'],
	positive: ['success', 'check'],
	mcp: ['mcp', 'plug'],
	skill: ['skill', 'puzzle'],
	memory: ['memory', 'brain'],
	command: ['command', 'command'],
	startup: ['info', 'rocket'],
	info: ['info', 'info'],
	system: ['neutral', 'system']
};

export function badgeStyle(entry: Pick<TerminalEntry, 'message' | 'logType'>): { intent: Intent; icon: BadgeIcon } {
	const text = (entry.message ?? '').toLowerCase();
	if (text.includes('executed ai command')) return { intent: 'command', icon: 'command' };
	if (text.includes('executed instant command')) return { intent: 'command', icon: 'lightning' };
	const [intent, icon] = BY_KIND[entry.logType] ?? ['neutral', null];
	return { intent, icon };
}

export const TONES: Record<Intent, string> = {
	info: 'primary',
	success: 'success',
	warning: 'warning',
	danger: 'error',
	mcp: 'secondary',
	skill: 'secondary',
	memory: 'tertiary',
	command: 'warning',
	neutral: 'surface'
};

export interface ToolCall {
	prefix: string;
	tool: string;
	payload?: string;
}

const TOOL_CALL = /^([\s\S]*?:\s*called)\s+(\S+)(?:\s+with\s+([\s\S]*))?$/;

/** "…: called `tool` with {…}", the whole message; null for anything else. */
export function parseToolCall(message: string): ToolCall | null {
	const match = TOOL_CALL.exec(message ?? '');
	if (!match) return null;
	const call: ToolCall = { prefix: match[1], tool: match[2].replaceAll('`', '') };
	if (match[3] !== undefined) call.payload = match[3];
	return call;
}

/** A tool's arguments as pretty JSON when the Python-style text reads as JSON; the raw text otherwise. */
export function payloadText(payload: string | undefined): { text: string; json: boolean } {
	if (payload === undefined) return { text: 'No payload', json: false };
	const converted = payload
		.replaceAll("'", '"')
		.replace(/\bTrue\b/g, 'true')
		.replace(/\bFalse\b/g, 'false')
		.replace(/\bNone\b/g, 'null');
	try {
		return { text: JSON.stringify(JSON.parse(converted), null, 2), json: true };
	} catch {
		return { text: payload, json: false };
	}
}

export interface Benchmark {
	label: string;
	execution_time_ms: number;
	formatted_execution_time: string;
	snapshots?: Benchmark[];
}

export type StepKind = 'skill' | 'tool' | 'command' | null;

const MARKERS: [string, StepKind][] = [
	['⚡ ', 'skill'],
	['🌐 ', 'tool']
];

export function stepOf(label: string): { kind: StepKind; label: string } {
	for (const [marker, kind] of MARKERS)
		if (label.startsWith(marker)) return { kind, label: label.slice(marker.length) };
	if (label.startsWith('Command:')) return { kind: 'command', label };
	return { kind: null, label };
}

export interface TimingRow {
	label: string;
	kind: StepKind;
	time: string;
	level: number;
	tone: TimeTone;
}

export type TimeTone = 'fast' | 'slow' | 'slowest';

export const timeTone = (ms: number): TimeTone => (ms <= 2000 ? 'fast' : ms <= 4000 ? 'slow' : 'slowest');

const counted = (step: Benchmark) => (step.execution_time_ms ?? 0) > 1;

/** The steps that took more than 1 ms, each followed by its own. */
export function timingRows(result: Benchmark): TimingRow[] {
	const rows: TimingRow[] = [];
	const walk = (steps: Benchmark[] | undefined, level: number) => {
		for (const step of steps ?? []) {
			if (counted(step)) {
				const { kind, label } = stepOf(step.label ?? '');
				rows.push({
					label,
					kind,
					time: step.formatted_execution_time,
					level,
					tone: timeTone(step.execution_time_ms)
				});
			}
			walk(step.snapshots, level + 1);
		}
	};
	walk(result.snapshots, 0);
	return rows;
}

export interface StepCounter {
	kind: 'tool' | 'skill' | 'command';
	count: number;
	title: string;
}

/** Tools, skills and commands among the answer's own steps. */
export function stepCounters(result: Benchmark): StepCounter[] {
	const tally = { tool: 0, skill: 0, command: 0 };
	for (const step of result.snapshots ?? []) {
		if (!counted(step)) continue;
		const { kind } = stepOf(step.label ?? '');
		if (kind) tally[kind] += 1;
	}
	return (['tool', 'skill', 'command'] as const)
		.filter((kind) => tally[kind] > 0)
		.map((kind) => ({
			kind,
			count: tally[kind],
			title: `${tally[kind]} ${kind}${tally[kind] === 1 ? '' : 's'}`
		}));
}

export const benchmarkOf = (entry: TerminalEntry): Benchmark | null =>
	entry.benchmark_result && typeof entry.benchmark_result === 'object' ? (entry.benchmark_result as Benchmark) : null;
