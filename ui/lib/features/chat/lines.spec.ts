import { describe, expect, it } from 'vitest';
import {
	badgeStyle,
	contextSize,
	hasDivider,
	lineKind,
	lineSpacing,
	parseToolCall,
	payloadText,
	stepCounters,
	timingRows,
	tokenTooltip,
	type Benchmark
} from './lines';

const l = (source: string, logType: string, corvaneName?: string) => ({ source, logType, corvaneName });

describe('lines', () => {
	it('draws bubbles for user and Corvane, badges for the system, nothing for another source', () => {
		expect([lineKind({ source: 'user' }), lineKind({ source: 'corvane' }), lineKind({ source: 'system' })]).toEqual([
			'bubble',
			'bubble',
			'badge'
		]);
		expect(lineKind({ source: 'other' })).toBeNull();
	});

	it('puts one divider in A, A, B in the channel view and none with focus', () => {
		const list = [l('corvane', 'corvane', 'A'), l('corvane', 'corvane', 'A'), l('corvane', 'corvane', 'B')];
		expect(list.map((e, i) => hasDivider(e, list[i - 1], true))).toEqual([false, false, true]);
		expect(hasDivider(list[2], list[1], false)).toBe(false);
	});

	it.each([
		['skill after skill', l('system', 'skill'), l('system', 'skill'), false, 1],
		['skill after a bubble', l('system', 'skill'), l('corvane', 'corvane'), false, 1.5],
		['bubble after a bubble', l('user', 'user'), l('corvane', 'corvane'), false, 2],
		['bubble after a divider', l('user', 'user'), l('corvane', 'corvane'), true, 0],
		['badge after a divider', l('system', 'info'), l('corvane', 'corvane'), true, 1.5],
		['the first line', l('user', 'user'), undefined, false, 0]
	])('spacing: %s', (_, entry, previous, divider, rem) => {
		expect(lineSpacing(entry, previous, divider)).toBe(rem);
	});

	it.each([
		['Executed AI command OpenMap', 'info', 'command', 'command'],
		['Executed instant command OpenMap', 'error', 'command', 'lightning'],
		['boom', 'error', 'danger', 'error'],
		['ok', 'positive', 'success', 'check'],
		['x', 'startup', 'info', 'rocket'],
		['x', 'mystery', 'neutral', null]
	])('badge of %j (%s)', (message, logType, intent, icon) => {
		expect(badgeStyle({ message, logType })).toEqual({ intent, icon });
	});

	it('reads tool calls and their Python-style payloads', () => {
		const call = parseToolCall("MCP web-search: called `search` with {'q': 'x', 'safe': True, 'page': None}");
		expect(call).toMatchObject({ prefix: 'MCP web-search: called', tool: 'search' });
		expect(JSON.parse(payloadText(call!.payload).text)).toEqual({ q: 'x', safe: true, page: null });
		expect(payloadText('not {json')).toEqual({ text: 'not {json', json: false });
		expect(payloadText(undefined).text).toBe('No payload');
		expect(parseToolCall('Skill Timer: called set_timer')).toEqual({
			prefix: 'Skill Timer: called',
			tool: 'set_timer'
		});
		expect(parseToolCall('Just a message')).toBeNull();
	});

	it('sizes the context from the last request, else the whole turn', () => {
		expect(contextSize({ input_tokens: 10, output_tokens: 5 })).toBe(15);
		expect(contextSize({ input_tokens: 30, requests: [{ input_tokens: 10 }, { input_tokens: 20 }] })).toBe(20);
	});

	it('names an activation request and a reply in the token tooltip', () => {
		const text = tokenTooltip({
			input_tokens: 1200,
			cached_tokens: 0,
			output_tokens: 30,
			requests: [
				{
					input_tokens: 500,
					cached_tokens: 0,
					output_tokens: 10,
					tool_calls: ['activate_skill', 'activate_mcp_server']
				},
				{ input_tokens: 700, cached_tokens: 100, output_tokens: 20, tool_calls: [] }
			]
		});
		const lines = text.split('\n');
		expect(lines[0]).toBe('700 tokens of context: what the last request sent.');
		expect(lines[2]).toBe('1. activation: 500 sent (0 from cache), 10 received');
		expect(lines[3]).toBe('2. reply: 700 sent (100 from cache), 20 received');
		expect(lines[5]).toMatch(/^Whole answer: 1,200 sent/);
	});

	it('lists and counts steps over 1 ms, depth first, timed green, dimmed and red', () => {
		const step = (label: string, ms: number, snapshots: Benchmark[] = []): Benchmark => ({
			label,
			execution_time_ms: ms,
			formatted_execution_time: `${ms}ms`,
			snapshots
		});
		const result = step('Total', 9000, [
			step('Command: none', 1),
			step('⚡ Timer', 2000, [step('🌐 search', 2001), step('deep', 4001)]),
			step('🌐 fetch', 5)
		]);
		expect(timingRows(result).map((r) => [r.label, r.level, r.tone, r.kind])).toEqual([
			['Timer', 0, 'fast', 'skill'],
			['search', 1, 'slow', 'tool'],
			['deep', 1, 'slowest', null],
			['fetch', 0, 'fast', 'tool']
		]);
		expect(stepCounters(result)).toEqual([
			{ kind: 'tool', count: 1, title: '1 tool' },
			{ kind: 'skill', count: 1, title: '1 skill' }
		]);
	});
});
