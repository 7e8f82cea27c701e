import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { modalStore } from '$lib/kit/overlays';
import type { NewsItem } from '$lib/platform/webapi';
import WhatsNewModal from './WhatsNewModal.svelte';
import type { WhatsNewMeta } from './releaseNotes';

const release = (version: string, extra: Partial<NewsItem> = {}): NewsItem => ({
	kind: 'release',
	version,
	title: `Release ${version}`,
	body: `Notes of ${version}`,
	...extra
});
const announcement = (id: string, extra: Partial<NewsItem> = {}): NewsItem => ({
	kind: 'announcement',
	id,
	title: `News ${id}`,
	body: `About ${id}`,
	...extra
});

function open(meta: Partial<WhatsNewMeta>) {
	const response = vi.fn();
	modalStore.trigger({ type: 'component', component: 'modalWhatsNew', meta, response });
	render(WhatsNewModal);
	return response;
}
const kicker = () => document.querySelector('[data-kicker]')?.textContent?.trim();
const title = () => document.querySelector('[data-release-card] h2')?.textContent?.trim();
const button = (name: string | RegExp) => screen.queryByRole('button', { name });

afterEach(() => {
	cleanup();
	modalStore.clear();
});

describe('WhatsNewModal', () => {
	it('at start-up walks the release, then each announcement, and answers once with the ticked boxes', async () => {
		const response = open({
			releases: [release('3.2.15'), release('3.2.14')],
			announcements: [announcement('a', { ends_at: '2026-03-09T12:00:00Z' }), announcement('b')],
			manual: false
		});
		await waitFor(() => expect(title()).toContain('Release 3.2.15'));
		expect([kicker(), screen.getAllByRole('tab').map((t) => t.textContent?.trim())]).toEqual([
			"What's new in Corvane IX",
			["What's new", 'Announcements 2']
		]);
		expect(document.querySelectorAll('[data-dots] span')).toHaveLength(3);
		expect(button('Back')).toBeNull();
		await fireEvent.click(document.querySelector('[data-hide-release-notes]')!);

		await fireEvent.click(button('Next')!);
		expect([title(), kicker()]).toEqual(['News a', 'Announcement · until March 9']);
		expect(document.querySelector('[data-hide-release-notes]')).toBeNull();
		await fireEvent.click(document.querySelector('[data-dismiss]')!);
		await fireEvent.click(button('Next')!);
		expect([title(), kicker()]).toEqual(['News b', 'Announcement']);
		expect((document.querySelector('[data-dismiss]') as HTMLInputElement).checked).toBe(false);
		await fireEvent.click(button('Back')!);
		expect((document.querySelector('[data-dismiss]') as HTMLInputElement).checked).toBe(true);

		await fireEvent.click(screen.getAllByRole('tab')[0]);
		await fireEvent.click(screen.getAllByRole('tab')[1]);
		expect(title()).toBe('News a');
		await fireEvent.click(button('Next')!);
		await fireEvent.click(button('Done')!);
		expect(response.mock.calls).toEqual([[{ dismissed: ['a'], hideReleaseNotes: true }]]);
		expect(get(modalStore)).toEqual([]);
	});

	it('for an update: pages through the releases with kickers against the running version, no boxes', async () => {
		const response = open({
			releases: [release('3.3.0'), release('3.2.15'), release('3.2.14')],
			announcements: [],
			manual: true,
			installed: '3.2.15'
		});
		await waitFor(() => expect(kicker()).toBe('Coming with the update'));
		expect(screen.queryAllByRole('tab')).toEqual([]);
		expect(document.querySelector('[data-dots]')).toBeNull();
		expect(document.querySelector('input[type="checkbox"]')).toBeNull();
		expect((button('Newer version') as HTMLButtonElement).disabled).toBe(true);
		await fireEvent.click(button('Older version')!);
		expect([title(), kicker()]).toEqual(['Release 3.2.15 v3.2.15', 'Earlier in Corvane IX']);
		await fireEvent.click(button('Older version')!);
		expect((button('Older version') as HTMLButtonElement).disabled).toBe(true);

		const closeCard = document.querySelector('[data-release-card] button[aria-label="Close"]') as HTMLElement;
		await fireEvent.click(closeCard);
		await fireEvent.click(closeCard);
		expect(response.mock.calls).toEqual([[{ dismissed: [], hideReleaseNotes: false }]]);
	});

	it.each([
		['address and label', { cta_url: 'https://x.test', cta_label: 'Go' }, true],
		['an address without label', { cta_url: 'https://x.test' }, false]
	])('an action button with %s: %s', async (_name, extra, shown) => {
		open({ releases: [], announcements: [announcement('x', extra)] });
		await waitFor(() => expect(title()).toBe('News x'));
		expect(document.querySelector('[data-cta]') !== null).toBe(shown);
	});
});
