import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { browserHost, kitHostContext } from './host';
import Markdown from './Markdown.svelte';
import { XSS_CORPUS } from '../../../tests/e2e/xss-corpus.mjs';

type Hit = { __hit?: string[] };
const hits = () => (window as unknown as Hit).__hit ?? [];

beforeEach(() => {
	(window as unknown as Hit).__hit = [];
});
afterEach(cleanup);

describe('Markdown', () => {
	it('renders GitHub-flavoured Markdown with single line breaks kept', () => {
		const { container } = render(Markdown, { props: { source: 'one\ntwo\n\n| a |\n|---|\n| 1 |\n\n~~gone~~' } });
		const root = container.querySelector('.markdown') as HTMLElement;
		expect(root.querySelector('p')?.innerHTML).toBe('one<br>two');
		expect(root.querySelector('table td')?.textContent).toBe('1');
		expect(root.querySelector('del')?.textContent).toBe('gone');
	});

	it.each(XSS_CORPUS)('runs nothing of %s', async (payload) => {
		const { container } = render(Markdown, { props: { source: payload } });
		const root = container.querySelector('.markdown') as HTMLElement;
		for (const el of Array.from(root.querySelectorAll('*'))) {
			await fireEvent.click(el);
			for (const attr of Array.from(el.attributes)) {
				expect(attr.name).not.toMatch(/^on/i);
				expect(attr.value).not.toMatch(/^\s*javascript:/i);
			}
		}
		expect(root.querySelector('script, iframe, form, input, button, style, object, embed, [style]')).toBeNull();
		await new Promise((r) => setTimeout(r, 10));
		expect(hits()).toEqual([]);
	});

	it('hands a clicked link to onlink first and opens it through the system only when not handled', async () => {
		const open = vi.spyOn(window, 'open').mockReturnValue(null);
		const seen: string[] = [];
		const { getByText, rerender } = render(Markdown, {
			props: {
				source: '[docs](https://example.org/docs) [local](/settings)',
				onlink: (h: string) => (seen.push(h), true)
			}
		});
		await fireEvent.click(getByText('docs'));
		expect(seen).toEqual(['https://example.org/docs']);
		expect(open).not.toHaveBeenCalled();
		await rerender({ onlink: () => false });
		const event = new MouseEvent('click', { bubbles: true, cancelable: true });
		getByText('docs').dispatchEvent(event);
		expect(event.defaultPrevented).toBe(true);
		await Promise.resolve();
		expect(open).toHaveBeenCalledWith('https://example.org/docs', '_blank', 'noopener,noreferrer');
	});

	it('with images "own" drops outside pictures and keeps the rest of their paragraph', () => {
		const source = 'Look ![a](https://evil.test/a.png) here ![b](https://files.test/storage/v1/object/public/b.png)';
		const context = kitHostContext({ ...browserHost, ownImagePrefix: 'https://files.test/storage/v1/object/public/' });
		const { container } = render(Markdown, { props: { source, images: 'own' }, context });
		const p = container.querySelector('.markdown p') as HTMLElement;
		expect(Array.from(p.querySelectorAll('img')).map((i) => i.getAttribute('alt'))).toEqual(['b']);
		expect(p.textContent).toContain('Look');
		expect(p.textContent).toContain('here');
		// A host without an own storage lets no picture through.
		const bare = render(Markdown, { props: { source, images: 'own' } });
		expect(bare.container.querySelectorAll('img')).toHaveLength(0);
	});

	it('in sections mode splits at level-2 headings and builds feature cards', () => {
		const source = [
			'Intro',
			'## New',
			'- **Fast start**\n  Starts in half the time.',
			'- **Voices**\n  More of them.',
			'## Fixed',
			'- **Crash**\n  Gone.',
			'- plain item'
		].join('\n\n');
		const { container } = render(Markdown, { props: { source, sections: true } });
		const root = container.querySelector('.markdown') as HTMLElement;
		expect(root.classList.contains('markdown-sections')).toBe(true);
		expect(root.firstElementChild?.tagName).toBe('P');
		const sections = Array.from(root.querySelectorAll(':scope > section.md-section')) as HTMLElement[];
		expect(sections.map((s) => [s.dataset.tone, s.querySelector('h2')?.textContent])).toEqual([
			['primary', 'New'],
			['success', 'Fixed']
		]);
		const features = Array.from(root.querySelectorAll('li.feature')) as HTMLElement[];
		expect(
			features.map((f) => [
				f.dataset.tone,
				f.querySelector('.feature-title')?.textContent,
				f.querySelector('.feature-body')?.textContent?.trim()
			])
		).toEqual([
			['primary', 'Fast start', 'Starts in half the time.'],
			['secondary', 'Voices', 'More of them.'],
			['tertiary', 'Crash', 'Gone.']
		]);
		expect(Array.from(root.querySelectorAll('ul')).map((u) => u.className)).toEqual(['features', 'bullets']);
		expect(root.querySelector('li.feature strong, li.feature br')).toBeNull();
	});

	it('moves a picture paragraph that follows a list into its last item and joins the list that follows', () => {
		const source = '- one\n- two\n\n![pic](https://files.test/p.png)\n\n- three';
		const { container } = render(Markdown, { props: { source, sections: true } });
		const lists = container.querySelectorAll('.markdown ul');
		expect(lists).toHaveLength(1);
		const items = Array.from(lists[0].children);
		expect(items.map((li) => li.textContent?.trim())).toEqual(['one', 'two', 'three']);
		expect(items[1].querySelector('img')).not.toBeNull();
	});
});
