import { Marked } from 'marked';
import { sanitizeToFragment } from './html';

export type ImagePolicy = 'any' | 'own';

export interface MarkdownOptions {
	sections?: boolean;
	images?: ImagePolicy;
	/** With images "own", the address every image must start with; without one no image is kept. */
	ownImagePrefix?: string;
}

const parser = new Marked({ gfm: true, breaks: true, async: false });

const SECTION_TONES = ['primary', 'success', 'warning', 'secondary'];
const FEATURE_TONES = ['primary', 'secondary', 'tertiary', 'success', 'warning'];

const isBlank = (node: Node) => node.nodeType === Node.TEXT_NODE && !(node.textContent ?? '').trim();
const isList = (node: Element | null): node is HTMLOListElement | HTMLUListElement =>
	!!node && (node.tagName === 'UL' || node.tagName === 'OL');

function isImageParagraph(p: Element): boolean {
	let images = 0;
	for (const child of Array.from(p.childNodes)) {
		if (isBlank(child)) continue;
		if (child.nodeType !== Node.ELEMENT_NODE) return false;
		const tag = (child as Element).tagName;
		if (tag === 'IMG') images += 1;
		else if (tag !== 'BR') return false;
	}
	return images > 0;
}

// Pictures written under a list item after a blank line belong to that item, not after the list.
function attachImagesToLists(root: DocumentFragment): void {
	for (const p of Array.from(root.querySelectorAll('p'))) {
		if (p.closest('li') || !isImageParagraph(p)) continue;
		const list = p.previousElementSibling;
		if (!isList(list) || !list.lastElementChild) continue;
		const next = p.nextElementSibling;
		list.lastElementChild.append(p);
		if (isList(next) && next.tagName === list.tagName) {
			list.append(...Array.from(next.children));
			next.remove();
		}
	}
}

function wrapSections(root: DocumentFragment): void {
	const doc = root.ownerDocument;
	let section: HTMLElement | null = null;
	let count = 0;
	for (const node of Array.from(root.childNodes)) {
		if (node.nodeType === Node.ELEMENT_NODE && (node as Element).tagName === 'H2') {
			section = doc.createElement('section');
			section.className = 'md-section';
			section.dataset.tone = SECTION_TONES[count % SECTION_TONES.length];
			count += 1;
			root.insertBefore(section, node);
		}
		section?.append(node);
	}
}

function featureParts(item: Element): { holder: Element; bold: Element; br: Element } | null {
	const first = item.firstElementChild;
	const holder = first && first.tagName === 'P' ? first : item;
	const nodes = Array.from(holder.childNodes).filter((n) => !isBlank(n));
	const [bold, br] = nodes;
	if (!bold || bold.nodeType !== Node.ELEMENT_NODE || (bold as Element).tagName !== 'STRONG') return null;
	if (!br || br.nodeType !== Node.ELEMENT_NODE || (br as Element).tagName !== 'BR') return null;
	return { holder, bold: bold as Element, br: br as Element };
}

function buildFeatures(root: DocumentFragment): void {
	const doc = root.ownerDocument;
	let count = 0;
	for (const list of Array.from(root.querySelectorAll('ul, ol'))) {
		if (list.closest('li')) continue;
		let all = true;
		for (const item of Array.from(list.children)) {
			if (item.tagName !== 'LI') continue;
			const parts = featureParts(item);
			if (!parts) {
				all = false;
				continue;
			}
			const title = doc.createElement('div');
			title.className = 'feature-title';
			title.append(...Array.from(parts.bold.childNodes));
			parts.bold.remove();
			parts.br.remove();
			const body = doc.createElement('div');
			body.className = 'feature-body';
			body.append(...Array.from(item.childNodes));
			item.append(title, body);
			item.classList.add('feature');
			(item as HTMLElement).dataset.tone = FEATURE_TONES[count % FEATURE_TONES.length];
			count += 1;
		}
		list.classList.add(all ? 'features' : 'bullets');
	}
}

/** Markdown to HTML that is safe to insert; empty without a document. */
export function renderMarkdown(source: string | null | undefined, options: MarkdownOptions = {}): string {
	if (typeof document === 'undefined') return '';
	const html = parser.parse(source ?? '') as string;
	const fragment = sanitizeToFragment(html);
	if (!fragment) return '';
	if (options.images === 'own') {
		const prefix = options.ownImagePrefix ?? '';
		for (const img of Array.from(fragment.querySelectorAll('img'))) {
			if (!prefix || !(img.getAttribute('src') ?? '').startsWith(prefix)) img.remove();
		}
	}
	if (options.sections) {
		attachImagesToLists(fragment);
		wrapSections(fragment);
		buildFeatures(fragment);
	}
	const holder = document.createElement('div');
	holder.append(fragment);
	return holder.innerHTML;
}
