import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { tick } from 'svelte';
import { nativeContext } from '$lib/platform/native';
import { fakeBridge } from '$lib/platform/native/fakeBridge.testing';
import UpdateToast from './UpdateToast.svelte';
import { updateAvailable, updateNotes, updateProgress, updateStatus, updateTransfer } from './state';

const MB = 1048576;

function show() {
	const fake = fakeBridge({ install_update: () => new Promise(() => {}) });
	render(UpdateToast, { context: nativeContext(fake.backend) });
	return fake;
}
const card = () => document.querySelector('[data-update-toast]');
const text = (selector: string) => document.querySelector(selector)?.textContent?.trim() ?? null;

afterEach(() => {
	cleanup();
	for (const store of [updateAvailable, updateStatus, updateProgress, updateTransfer, updateNotes]) store.set(null);
});

describe('UpdateToast', () => {
	it('shows while an update is offered; closing hides it for that version only', async () => {
		show();
		expect(card()).toBeNull();
		updateAvailable.set('3.3.0');
		await tick();
		expect(card()?.textContent).toContain('Corvane IX v3.3.0 is ready to install.');
		expect(card()?.textContent).toContain('Corvane IX restarts by itself once the update is installed.');
		await fireEvent.click(screen.getByRole('button', { name: 'Close' }));
		expect(card()).toBeNull();
		updateAvailable.set('3.3.1');
		await tick();
		expect(card()?.textContent).toContain('v3.3.1');
	});

	it('offers the changes only with notes of that very version', async () => {
		show();
		updateAvailable.set('3.3.0');
		updateNotes.set({ version: '3.2.99', installed: '3.2.15', releases: [] });
		await tick();
		expect(screen.queryByRole('button', { name: 'Show changes' })).toBeNull();
		updateNotes.set({ version: '3.3.0', installed: '3.2.15', releases: [] });
		await tick();
		expect(screen.getByRole('button', { name: 'Show changes' })).toBeTruthy();
	});

	it('Install now shows the progress at once, then percent, MB and speed, without buttons', async () => {
		const fake = show();
		updateAvailable.set('3.3.0');
		await tick();
		await fireEvent.click(screen.getByRole('button', { name: 'Install now' }));
		expect(fake.calls.map((c) => c.cmd)).toEqual(['install_update']);
		expect(text('[data-update-status]')).toBe('Downloading v3.3.0... 0%');
		updateProgress.set(0.426);
		updateTransfer.set({ downloaded: 42.6 * MB, total: 100 * MB, bytesPerSecond: 2.25 * MB });
		await tick();
		expect([text('[data-update-status]'), text('[data-update-detail]')]).toEqual([
			'Downloading v3.3.0... 43%',
			'43 of 100 MB · 2.3 MB/s'
		]);
		expect(document.querySelector('[data-update-bar]')?.getAttribute('value')).toBe('43');
		expect(screen.queryByRole('button', { name: 'Install now' })).toBeNull();
	});

	it('an unknown fraction makes the bar indeterminate and hides the percent; no total hides the MB', async () => {
		show();
		updateAvailable.set('3.3.0');
		updateStatus.set('Downloading v3.3.0...');
		updateProgress.set(null);
		updateTransfer.set({ downloaded: 5 * MB, total: null, bytesPerSecond: MB });
		await tick();
		expect(text('[data-update-status]')).toBe('Downloading v3.3.0...');
		expect(document.querySelector('[data-update-bar]')?.hasAttribute('value')).toBe(false);
		expect(document.querySelector('[data-update-detail]')).toBeNull();
	});
});
