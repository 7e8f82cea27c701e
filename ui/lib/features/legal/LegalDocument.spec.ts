import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import { clearLegalDocumentCache } from '$lib/features/legal/legal';
import LegalDocument from './LegalDocument.svelte';

vi.mock('$env/dynamic/public', () => ({
	env: { PUBLIC_API_BASE_URL: 'http://127.0.0.1:9', PUBLIC_WEBSITE_URL: 'https://site.test' }
}));

let fetchMock: ReturnType<typeof vi.fn>;

beforeEach(() => {
	clearLegalDocumentCache();
	fetchMock = vi.fn();
	vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => {
	cleanup();
	vi.unstubAllGlobals();
});

describe('LegalDocument', () => {
	it('shows the spinner, then the text with its revision line and language', async () => {
		let answer!: (r: Response) => void;
		fetchMock.mockReturnValue(new Promise((r) => (answer = r)));
		const { container } = render(LegalDocument, { props: { kind: 'privacy' } });
		expect(container.querySelector('[data-progress-indicator]')).not.toBeNull();
		const record = {
			content: '# Privacy\n\nWe keep little.',
			locale: 'en',
			revision: '4',
			published_at: '2026-03-05T10:00:00Z'
		};
		answer(new Response(JSON.stringify(record)));
		await waitFor(() => expect(container.querySelector('.markdown h1')?.textContent).toBe('Privacy'));
		expect(container.querySelector('[lang="en"]')).not.toBeNull();
		expect(container.textContent).toContain('Version 4 of 3/5/2026');
	});

	it('on failure says so and offers the website page, and asks again when built anew', async () => {
		const open = vi.spyOn(window, 'open').mockReturnValue(null);
		fetchMock.mockResolvedValue(new Response('{}', { status: 503 }));
		const { getByText, unmount } = render(LegalDocument, { props: { kind: 'terms' } });
		await waitFor(() => getByText('The text could not be loaded. You can read it on our website:'));
		await fireEvent.click(getByText('Terms & Conditions'));
		await waitFor(() => expect(open).toHaveBeenCalledWith('https://site.test/terms', '_blank', 'noopener,noreferrer'));
		unmount();
		render(LegalDocument, { props: { kind: 'terms' } });
		await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(2));
	});

	it('drops a late answer for a kind that is no longer shown', async () => {
		const answers: ((r: Response) => void)[] = [];
		fetchMock.mockImplementation(() => new Promise((r) => answers.push(r)));
		const { container, rerender } = render(LegalDocument, { props: { kind: 'terms' } });
		await rerender({ kind: 'cookies' });
		await waitFor(() => expect(answers).toHaveLength(2));
		const doc = (content: string) =>
			new Response(JSON.stringify({ content, locale: 'en', revision: '1', published_at: '' }));
		answers[1](doc('cookies text'));
		await waitFor(() => expect(container.textContent).toContain('cookies text'));
		answers[0](doc('terms text'));
		await new Promise((r) => setTimeout(r, 10));
		expect(container.textContent).not.toContain('terms text');
	});
});
