import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { modalStore } from '$lib/kit/overlays';
import { hasAcceptedTerms } from '$lib/features/session';
import AcceptTermsModal from './AcceptTermsModal.svelte';

const session = vi.hoisted(() => ({
	refreshMe: vi.fn(async () => ({ terms: { current_version: 'v7' } })),
	acceptTerms: vi.fn(async () => {}),
	setErrorReportingEnabled: vi.fn(async () => {})
}));

vi.mock('./deps', async (original) => {
	const actual = await original<typeof import('./deps')>();
	return {
		...actual,
		termsDeps: (answer: (accepted: boolean) => void) => ({ ...actual.termsDeps(answer), ...session })
	};
});
vi.mock('$lib/features/legal', () => import('./legal.testing'));

afterEach(() => {
	cleanup();
	modalStore.clear();
	hasAcceptedTerms.set(true);
});

const button = (name: string) => [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === name)!;
const box = (attr: string) => document.querySelector(`[${attr}]`) as HTMLInputElement;

function queue() {
	const answers: unknown[] = [];
	const entry = {
		type: 'component' as const,
		component: 'modalAcceptTerms',
		response: (a: unknown) => answers.push(a)
	};
	modalStore.trigger(entry);
	modalStore.trigger({ ...entry, response: () => answers.push('second copy answered') });
	modalStore.trigger({ type: 'alert', title: 'other' });
	return answers;
}

describe('AcceptTermsModal', () => {
	it('shows both texts of the version, one at a time, and enables Continue once accepted', async () => {
		queue();
		hasAcceptedTerms.set(false);
		render(AcceptTermsModal);
		await waitFor(() => expect(document.querySelectorAll('[data-terms-panel]')).toHaveLength(2));
		const panels = [...document.querySelectorAll('[data-terms-panel]')];
		expect(panels.map((p) => [p.textContent?.trim(), p.classList.contains('hidden')])).toEqual([
			['terms v7', false],
			['privacy v7', true]
		]);
		await fireEvent.click(button('Privacy policy'));
		expect(panels.map((p) => p.classList.contains('hidden'))).toEqual([true, false]);

		expect(button('Continue').disabled).toBe(true);
		await fireEvent.click(box('data-accept-box'));
		expect(button('Continue').disabled).toBe(false);
	});

	it('accepting removes every queued copy and answers the shown entry with true', async () => {
		const answers = queue();
		hasAcceptedTerms.set(false);
		render(AcceptTermsModal);
		await waitFor(() => expect(document.querySelector('[data-terms-panel]')).not.toBeNull());
		await fireEvent.click(box('data-accept-box'));
		await fireEvent.click(button('Continue'));
		expect(document.querySelector('[data-reports-ask]')).not.toBeNull();
		await fireEvent.click(button('Allow error reports'));
		await waitFor(() => expect(answers).toEqual([true]));
		expect(session.acceptTerms).toHaveBeenCalledWith('v7');
		expect(session.setErrorReportingEnabled).toHaveBeenCalledWith(true);
		expect(get(hasAcceptedTerms)).toBe(true);
		expect(get(modalStore).map((e) => e.type)).toEqual(['alert']);
	});
});
