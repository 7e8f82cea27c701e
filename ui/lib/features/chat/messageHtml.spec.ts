import { describe, expect, it } from 'vitest';
import type { TerminalEntry } from '$lib/features/workspace';
import { XSS_CORPUS } from '../../../tests/e2e/xss-corpus.mjs';
import { messageHtml, speechDirections } from './messageHtml';

const line = (message: string, extra: Partial<TerminalEntry> = {}): TerminalEntry => ({
	message,
	logType: 'corvane',
	source: 'corvane',
	additional_data: {},
	...extra
});
const dom = (html: string) => {
	const holder = document.createElement('div');
	holder.innerHTML = html;
	return holder;
};

describe('message HTML', () => {
	it.each([
		['[whispers] Hello', '<span class="direction-chip">🗣️ whispers</span> Hello'],
		['Wait <break time="2s"/> now', 'Wait <span class="pause-chip">⏸ 2s</span> now'],
		["Wait <BREAK time='500ms'> now", 'Wait <span class="pause-chip">⏸ 500ms</span> now'],
		['<verbatim>ABC</verbatim>', 'ABC'],
		['<say-as interpret-as="characters">NASA</say-as>', 'NASA'],
		['[a link](https://example.com)', '[a link](https://example.com)'],
		[
			'`arr[0]` and\n```\nx = arr[1]\n```\n[go]',
			'`arr[0]` and\n```\nx = arr[1]\n```\n<span class="direction-chip">🗣️ go</span>'
		]
	])('speech directions of %j', (source, expected) => {
		expect(speechDirections(source)).toBe(expected);
	});

	it('keeps links as links, opening outside with no opener, and leaves code alone', () => {
		const root = dom(messageHtml(line('See [docs](https://example.com/a).\n\n```js\nconst x = arr[0];\n```')));
		const link = root.querySelector('a')!;
		expect(link.getAttribute('href')).toBe('https://example.com/a');
		expect(link.getAttribute('target')).toBe('_blank');
		expect(link.getAttribute('rel')).toBe('external noopener noreferrer');
		expect(root.querySelector('pre code')!.textContent).toBe('const x = arr[0];\n');
		expect(root.querySelector('.direction-chip')).toBeNull();
	});

	it('marks memory segments in the text only: across a tag, never in an attribute, literally', () => {
		const entry = line('I **remember** your cat [Tom](https://tom.example/your-cat) (a+b).', {
			logType: 'localmodel',
			additional_data: { memory_segments: ['remember your', 'your-cat', 'REMEMBER YOUR', '(a+b)', '  '] }
		});
		const root = dom(messageHtml(entry));
		const refs = Array.from(root.querySelectorAll('.memory-ref'));
		expect(refs.map((r) => r.textContent).join('|')).toBe('🧠remember| your|🧠(a+b)');
		expect(root.querySelector('a')!.getAttribute('href')).toBe('https://tom.example/your-cat');
		expect(root.querySelectorAll('.memory-ref-icon')).toHaveLength(2);
	});

	it('marks nothing on lines that are not of the support model', () => {
		const entry = line('remember this', { additional_data: { memory_segments: ['remember'] } });
		expect(messageHtml(entry)).not.toContain('memory-ref');
	});

	it('renders every payload of the XSS corpus inert', () => {
		for (const payload of XSS_CORPUS) {
			const root = dom(messageHtml(line(payload)));
			expect(
				root.querySelector('script, iframe, form, object, embed, style, [onerror], [onclick], [onload]')
			).toBeNull();
			for (const a of Array.from(root.querySelectorAll('a')))
				expect(a.getAttribute('href') ?? '').not.toMatch(/^javascript:/i);
		}
	});

	it('renders an entry once', () => {
		const entry = line('**bold**');
		expect(messageHtml(entry)).toBe(messageHtml(entry));
		expect(messageHtml(entry)).toContain('<strong>bold</strong>');
	});
});
