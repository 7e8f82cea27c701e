// Code in chat lines, coloured once after it is on screen; the highlighter writes escaped text only.
import hljs from 'highlight.js/lib/common';
import 'highlight.js/styles/github-dark.css';

/** Action: colours the element's code blocks once, when it is mounted. */
export function highlightCode(node: HTMLElement): void {
	for (const block of Array.from(node.querySelectorAll<HTMLElement>('pre code'))) {
		if (block.dataset.highlighted) continue;
		hljs.highlightElement(block);
	}
}

/** JSON as highlighted, escaped HTML. */
export function highlightJson(text: string): string {
	return hljs.highlight(text, { language: 'json' }).value;
}
