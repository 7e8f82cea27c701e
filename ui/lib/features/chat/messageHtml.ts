// A bubble's message as HTML: speech directions as chips, Markdown, the sanitiser, memory references, links.
import { Marked } from 'marked';
import { escapeHtml, sanitizeToFragment } from '$lib/kit/utils/html';
import type { TerminalEntry } from '$lib/features/workspace';

const parser = new Marked({ gfm: true, breaks: true, async: false });

// Code stays as written: a fence or an inline code span is never rewritten.
const CODE = /(```[\s\S]*?(?:```|$)|~~~[\s\S]*?(?:~~~|$)|`[^`\n]*`)/g;
const DIRECTION = /\[([^[\]\n]+)\](?!\()/g;
const BREAK = /<break\s+time\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s/>]+))\s*\/?>/gi;
const VERBATIM = /<\/?verbatim\s*>/gi;
const SAY_AS = /<say-as\b[^>]*>([\s\S]*?)<\/say-as\s*>/gi;

function directions(text: string): string {
	return text
		.replace(DIRECTION, (_, inner: string) => `<span class="direction-chip">🗣️ ${escapeHtml(inner)}</span>`)
		.replace(
			BREAK,
			(_, a?: string, b?: string, c?: string) => `<span class="pause-chip">⏸ ${escapeHtml(a ?? b ?? c ?? '')}</span>`
		)
		.replace(VERBATIM, '')
		.replace(SAY_AS, '$1');
}

export function speechDirections(source: string): string {
	return source
		.split(CODE)
		.map((part, i) => (i % 2 === 1 ? part : directions(part)))
		.join('');
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// Between the text nodes of the fragment: a tag between two words counts as the blank between them.
const SEAM = '\u0000';

interface TextRun {
	node: Text;
	start: number;
}

function textRuns(root: Node): { text: string; runs: TextRun[] } {
	const walker = root.ownerDocument!.createTreeWalker(root, NodeFilter.SHOW_TEXT);
	const runs: TextRun[] = [];
	let text = '';
	for (let node = walker.nextNode(); node; node = walker.nextNode()) {
		if (runs.length > 0) text += SEAM;
		runs.push({ node: node as Text, start: text.length });
		text += node.nodeValue ?? '';
	}
	return { text, runs };
}

function wrapRange(root: DocumentFragment, runs: TextRun[], from: number, to: number): void {
	const doc = root.ownerDocument;
	let first = true;
	for (const { node, start } of runs) {
		const length = node.nodeValue?.length ?? 0;
		const a = Math.max(from, start);
		const b = Math.min(to, start + length);
		if (b <= a) continue;
		let piece = node;
		if (a > start) piece = piece.splitText(a - start);
		if (b < start + length) piece.splitText(b - a);
		const holder = doc.createElement('span');
		holder.className = 'memory-ref';
		if (first) {
			const icon = doc.createElement('span');
			icon.className = 'memory-ref-icon';
			icon.setAttribute('aria-hidden', 'true');
			icon.textContent = '🧠';
			holder.append(icon);
			first = false;
		}
		piece.replaceWith(holder);
		holder.append(piece);
	}
}

/** Marks the first place of each remembered segment, in the text only, never inside a tag or an attribute. */
export function markMemories(root: DocumentFragment, segments: readonly unknown[]): void {
	const seen = new Set<string>();
	for (const raw of segments) {
		if (typeof raw !== 'string') continue;
		const segment = raw.trim();
		const key = segment.toLowerCase();
		if (!segment || seen.has(key)) continue;
		seen.add(key);
		const pattern = segment.split(/\s+/).map(escapeRegExp).join(`[\\s${SEAM}]+`);
		const { text, runs } = textRuns(root);
		const match = new RegExp(pattern, 'i').exec(text);
		if (match) wrapRange(root, runs, match.index, match.index + match[0].length);
	}
}

function build(entry: TerminalEntry): string {
	if (typeof document === 'undefined') return '';
	const html = parser.parse(speechDirections(entry.message ?? '')) as string;
	const fragment = sanitizeToFragment(html);
	if (!fragment) return '';
	const segments = entry.additional_data?.memory_segments;
	if (entry.logType === 'localmodel' && Array.isArray(segments)) markMemories(fragment, segments);
	for (const link of Array.from(fragment.querySelectorAll('a'))) {
		link.setAttribute('target', '_blank');
		link.setAttribute('rel', 'external noopener noreferrer');
	}
	const holder = document.createElement('div');
	holder.append(fragment);
	return holder.innerHTML;
}

// Lines never change once pushed: each is rendered once.
const cache = new WeakMap<TerminalEntry, string>();

export function messageHtml(entry: TerminalEntry): string {
	let html = cache.get(entry);
	if (html === undefined) {
		html = build(entry);
		cache.set(entry, html);
	}
	return html;
}
