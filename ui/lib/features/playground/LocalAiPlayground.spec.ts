import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import '$lib/kit/components/testDom';
import type { PlaygroundCore } from './core';
import { DEFAULT_SYSTEM_MESSAGE, DEFAULT_USER_MESSAGE } from './defaults';
import LocalAiPlayground from './LocalAiPlayground.svelte';
import { PlaygroundState } from './playground.svelte';
import type { PlaygroundChatRequest } from './records';

const clipboard = vi.hoisted(() => ({ texts: [] as string[] }));
vi.mock('$lib/kit/utils', async (original) => ({
	...(await original<object>()),
	writeClipboardText: async (text: string) => void clipboard.texts.push(text)
}));

afterEach(() => {
	cleanup();
	vi.useRealTimers();
	clipboard.texts = [];
});

const PRESETS = [
	{ name: 'Creative', temperature: 1.2, top_p: 0.95, top_k: 60, presence_penalty: 0.5 },
	{ name: 'Precise', temperature: 0.2, top_p: 0.8, top_k: 10, presence_penalty: 0 }
];
const PROMPTS = [
	{
		name: 'Summary',
		content: 'Summarize.',
		example_message: 'User: hi',
		production_preset: 'Precise',
		production_reasoning: true
	},
	{ name: 'Bare', content: 'Be brief.', production_preset: 'Nowhere' }
];

function fakeCore(over: Partial<PlaygroundCore> = {}) {
	const core: PlaygroundCore = {
		listPrompts: vi.fn(async () => structuredClone(PROMPTS)),
		listPresets: vi.fn(async () => structuredClone(PRESETS)),
		listMemoryScenarios: vi.fn(async () => []),
		chat: vi.fn(async (body: PlaygroundChatRequest) => ({
			success: true,
			responses: Array.from({ length: body.iterations }, (_, k) => ({
				text: `answer ${k + 1}\nsecond line`,
				time_ms: 1500,
				completion_tokens: k,
				truncated: k === 0
			})),
			benchmark: { formatted_execution_time: '4.50s' }
		})),
		embed: vi.fn(async (texts: string[]) => ({
			success: true,
			embeddings: texts.map((text, k) => ({ text, dimensions: 384, preview: [0.123456789 + k, -0.5] })),
			benchmark: { snapshots: [] }
		})),
		benchmark: vi.fn(),
		runMemoryScenario: vi.fn(),
		...over
	};
	return core;
}

const $ = <T extends Element = HTMLElement>(selector: string) => document.querySelector(selector) as T;
const $$ = (selector: string) => [...document.querySelectorAll(selector)];
const textarea = (id: string) => $<HTMLTextAreaElement>(`#${id}`);
const lit = (selector: string) => $(selector).getAttribute('aria-pressed') === 'true';

async function open(core: PlaygroundCore, tab?: string) {
	const view = render(LocalAiPlayground, { props: { core } });
	await waitFor(() => expect($('[data-playground]')).not.toBeNull());
	if (tab) await fireEvent.click($(`[data-playground-tab="${tab}"]`));
	return view;
}

describe('LocalAiPlayground chat', () => {
	it('a prompt chip sets the texts, its preset and reasoning; editing the system message and Free input undo it', async () => {
		const core = fakeCore();
		await open(core, 'chat');
		await waitFor(() => expect($('[data-prompt="Summary"]')).not.toBeNull());
		expect(lit('[data-free-input]')).toBe(true);
		expect(textarea('playground-user').rows).toBe(10);

		await fireEvent.click($('[data-prompt="Summary"]'));
		expect(textarea('playground-system').value).toBe('Summarize.');
		expect(textarea('playground-user').value).toBe('User: hi');
		expect(textarea('playground-user').rows).toBe(2);
		expect(lit('[data-preset="Precise"]')).toBe(true);
		await fireEvent.click($('[data-send]'));
		expect(vi.mocked(core.chat).mock.calls[0][0]).toEqual({
			system_message: 'Summarize.',
			user_message: 'User: hi',
			temperature: 0.2,
			top_p: 0.8,
			top_k: 10,
			presence_penalty: 0,
			reasoning: true,
			iterations: 1
		});

		// An unknown production preset leaves the sliders; no example message gives the fixed one.
		await fireEvent.click($('[data-prompt="Bare"]'));
		expect($$('[data-response]')).toHaveLength(0);
		expect(textarea('playground-user').value).toBe('Generate a response.');
		expect(lit('[data-preset="Precise"]')).toBe(true);

		await fireEvent.input(textarea('playground-system'), { target: { value: '' } });
		expect(lit('[data-free-input]')).toBe(true);
		expect(textarea('playground-user').rows).toBe(10);
		expect(textarea('playground-user').value).toBe('Generate a response.');

		await fireEvent.click($('[data-prompt="Summary"]'));
		await fireEvent.click($('[data-free-input]'));
		expect(textarea('playground-system').value).toBe(DEFAULT_SYSTEM_MESSAGE);
		expect(textarea('playground-user').value).toBe(DEFAULT_USER_MESSAGE);
		expect(lit('[data-preset="Precise"]')).toBe(true);
		await fireEvent.click($('[data-send]'));
		expect(vi.mocked(core.chat).mock.calls[1][0]).toMatchObject({ reasoning: true, temperature: 0.2 });
	});

	it('either list call failing leaves both lists empty', async () => {
		await open(fakeCore({ listPresets: vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))) }), 'chat');
		await new Promise((resolve) => setTimeout(resolve, 10));
		expect($('[data-prompt-chips]')).toBeNull();
		expect($('[data-preset-chips]')).toBeNull();
	});

	it('Send (3x) lists three numbered answers with a count badge; a single answer has neither', async () => {
		await open(fakeCore(), 'chat');
		const iterations = $('input[name="chat_iterations"]')
			?.closest('.flex.flex-col')
			?.querySelector('[data-number-box]');
		await fireEvent.change(iterations as Element, { target: { value: '3' } });
		expect($('[data-send]').textContent?.trim()).toBe('Send (3x)');
		await fireEvent.click($('[data-send]'));
		await waitFor(() => expect($$('[data-response]')).toHaveLength(3));
		expect($$('[data-response-number]').map((e) => e.textContent)).toEqual(['#1', '#2', '#3']);
		expect($('[data-responses]').closest('section')?.querySelector('.badge')?.textContent).toBe('3');
		const first = $$('[data-response]')[0];
		expect(first.textContent).toContain('1.50s');
		expect(first.textContent).not.toContain('0 tokens');
		expect(first.querySelector('[data-truncated]')).not.toBeNull();
		expect($$('[data-response]')[1].textContent).toContain('1 tokens');
		expect($('[data-total-time]').textContent).toContain('Total time: 4.50s');

		await fireEvent.change(iterations as Element, { target: { value: '1' } });
		await fireEvent.click($('[data-send]'));
		await waitFor(() => expect($$('[data-response]')).toHaveLength(1));
		expect($('[data-response-number]')).toBeNull();
		expect($('[data-responses]').closest('section')?.querySelector('.badge')).toBeNull();
	});

	it('a blank user message disables Send; a 422 shows its status text in the Preset card', async () => {
		const { ApiError } = await import('$lib/platform/core');
		const refused = new ApiError(
			{ method: 'POST', url: '/x' },
			{ url: '/x', ok: false, status: 422, statusText: 'Unprocessable Entity', body: { detail: 'top_k too big' } },
			'Validation Error'
		);
		await open(fakeCore({ chat: vi.fn(async () => Promise.reject(refused)) }), 'chat');
		await fireEvent.input(textarea('playground-user'), { target: { value: '  \n ' } });
		expect($<HTMLButtonElement>('[data-send]').disabled).toBe(true);
		await fireEvent.input(textarea('playground-user'), { target: { value: 'go' } });
		await fireEvent.click($('[data-send]'));
		await waitFor(() => expect($('[data-preset-card] [data-run-error]').textContent).toBe('Validation Error'));
	});

	it('an answer held past closing changes nothing; the next opening starts from the defaults', async () => {
		let answer: (value: unknown) => void = () => {};
		const core = fakeCore({
			chat: vi.fn(() => new Promise((resolve) => (answer = resolve))) as PlaygroundCore['chat']
		});
		const first = await open(core, 'chat');
		await fireEvent.input(textarea('playground-user'), { target: { value: 'held' } });
		await fireEvent.click($('[data-send]'));
		first.unmount();
		answer({ success: true, responses: [{ text: 'late', time_ms: 1 }] });
		await open(core, 'chat');
		await new Promise((resolve) => setTimeout(resolve, 10));
		expect(textarea('playground-user').value).toBe(DEFAULT_USER_MESSAGE);
		expect($$('[data-response]')).toHaveLength(0);
		expect($<HTMLButtonElement>('[data-send]').disabled).toBe(false);
	});
});

describe('LocalAiPlayground embeddings', () => {
	it('sends the trimmed non-empty lines; a blank text cannot be sent', async () => {
		const core = fakeCore();
		await open(core, 'embed');
		await fireEvent.input(textarea('playground-embed'), { target: { value: '  alpha \n\n   \nbeta' } });
		await fireEvent.click($('[data-embed-run]'));
		await waitFor(() => expect($$('[data-embedding]')).toHaveLength(2));
		expect(vi.mocked(core.embed).mock.calls[0][0]).toEqual(['alpha', 'beta']);
		expect($$('[data-embedding]')[0].textContent).toContain('"alpha"');
		expect($$('[data-embedding]')[0].textContent).toContain('384 dimensions | [0.1235, -0.5000…]');
		expect($('[data-embed-time]').textContent?.trim()).toBe('—');

		await fireEvent.input(textarea('playground-embed'), { target: { value: '\u00a0\t' } });
		expect($<HTMLButtonElement>('[data-embed-run]').disabled).toBe(true);
	});

	it('a text of blank lines only ends in the empty-input error without a request', async () => {
		const core = fakeCore();
		const lab = new PlaygroundState(core);
		lab.embedText = ' \n\t\n';
		await lab.computeEmbeddings();
		expect(lab.embedError).toBe('Enter at least one text to embed.');
		expect(lab.embedBusy).toBe(false);
		expect(core.embed).not.toHaveBeenCalled();
	});

	it('copies the preview at full precision; the mark moves to a second row and clears 1500 ms after the first copy', async () => {
		await open(fakeCore(), 'embed');
		await fireEvent.click($('[data-embed-run]'));
		await waitFor(() => expect($$('[data-copy-preview]').length).toBeGreaterThan(1));
		vi.useFakeTimers();
		const [row1, row2] = $$('[data-copy-preview]');
		await fireEvent.click(row1);
		await vi.advanceTimersByTimeAsync(1000);
		expect(row1.hasAttribute('data-copied')).toBe(true);
		await fireEvent.click(row2);
		await vi.advanceTimersByTimeAsync(0);
		expect(clipboard.texts).toEqual(['[0.123456789,-0.5]', '[1.123456789,-0.5]']);
		expect(row1.hasAttribute('data-copied')).toBe(false);
		expect(row2.hasAttribute('data-copied')).toBe(true);
		await vi.advanceTimersByTimeAsync(500);
		expect(row2.hasAttribute('data-copied')).toBe(false);
	});
});

describe('LocalAiPlayground memory', () => {
	const scenarios = [
		{ id: 'trip', title: 'Trip', message_count: 6, expected_fact_count: 3 },
		{ id: 'other', title: 'Other', message_count: 2, expected_fact_count: 1 }
	];

	it('selects the first scenario; null scores read dimmed "—", no probes 0/0, forbidden hits alone show no chips', async () => {
		const core = fakeCore({
			listMemoryScenarios: vi.fn(async () => scenarios),
			runMemoryScenario: vi.fn(async () => ({
				success: true,
				result: {
					extraction: {
						score: null,
						recall: 0.9,
						precision: 0.7,
						fact_count: 1,
						facts: ['likes tea'],
						captured: [],
						missed: [],
						forbidden_hits: [{ forbidden: 'password' }]
					},
					recall: []
				}
			}))
		});
		await open(core, 'memory');
		await waitFor(() => expect(lit('[data-scenario="trip"]')).toBe(true));
		expect($('[data-scenario="trip"]').getAttribute('title')).toBe('6 messages · 3 expected facts');
		await fireEvent.click($('[data-memory-run]'));
		await waitFor(() => expect($('[data-memory-result]')).not.toBeNull());
		expect(vi.mocked(core.runMemoryScenario).mock.calls[0][0]).toEqual({ scenario_id: 'trip', samples: 1 });
		const tones = $$('[data-memory-tile] [data-tone]').map((e) => [e.textContent?.trim(), e.getAttribute('data-tone')]);
		expect(tones).toEqual([
			['—', 'dim'],
			['90%', 'success'],
			['70%', 'warning']
		]);
		expect($('[data-probe-count]').textContent?.trim()).toBe('0/0');
		expect($('[data-probes]')).toBeNull();
		expect($('[data-fact-chips]')).toBeNull();
		expect($('[data-facts]').textContent).toContain('• likes tea');

		await fireEvent.click($('[data-scenario="other"]'));
		expect($('[data-memory-result]')).toBeNull();
	});
});

describe('LocalAiPlayground benchmark', () => {
	const snap = (label: string, ms: number) => ({ label, execution_time_ms: ms, formatted_execution_time: `${ms}ms` });

	it('only support snapshots: no comparison, embed tiles at 0ms without charts; a failed rerun leaves the error alone', async () => {
		let fail = false;
		const core = fakeCore({
			benchmark: vi.fn(async () =>
				fail
					? { success: false, error: '' }
					: {
							success: true,
							iterations: 2,
							formatted_total_time: '1.20s',
							avg_tokens_per_sec: 12.36,
							support_avg_ms: 150,
							embed_avg_ms: 0,
							snapshots: [snap('support_summary_200_1', 100), snap('support_summary_800_1', 200), snap('support', 900)],
							runs: {
								support_runs: [
									{ label: 'support_summary_200_1', input_length: 200 },
									{ label: 'support_summary_800_1', input_length: 800 }
								],
								embed_runs: []
							}
						}
			)
		});
		await open(core);
		await fireEvent.click($('[data-benchmark-run]'));
		await waitFor(() => expect($('[data-benchmark-result]')).not.toBeNull());
		expect(vi.mocked(core.benchmark).mock.calls[0][0]).toBe(3);
		const tile = (name: string, scope = '') =>
			$(`${scope} [data-tile="${name}"] [data-tile-value]`)?.textContent?.trim();
		expect([tile('total'), tile('tokens'), tile('iterations'), tile('operations')]).toEqual([
			'1.20s',
			'12.4',
			'2',
			'3'
		]);
		expect($('[data-comparison]')).toBeNull();
		expect($$('[data-column="support"] [data-bar]')).toHaveLength(2);
		expect($('[data-column="support"] [data-size-chart]')).not.toBeNull();
		expect(tile('avg', '[data-column="embed"]')).toBe('0ms');
		expect($('[data-column="embed"] [data-bar-chart]')).toBeNull();

		await fireEvent.click($('[data-details-toggle]'));
		expect($$('[data-detail-list="support"] li')).toHaveLength(3);
		fail = true;
		await fireEvent.click($('[data-benchmark-run]'));
		await waitFor(() =>
			expect($('[data-benchmark-card] [data-run-error]').textContent).toBe('An unknown error occurred')
		);
		expect($('[data-benchmark-result]')).toBeNull();
		expect(document.body.textContent).not.toContain('1.20s');
	});
});
