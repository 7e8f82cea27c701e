import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { BRIDGE_GLOBAL } from '$lib/platform/native/bridge';
import PermissionsCard from './PermissionsCard.svelte';

const win = window as unknown as Record<string, unknown>;

function bridge(report: Record<string, unknown>) {
	const invoke = vi.fn(async (cmd: string) =>
		cmd === 'get_permissions' ? { ...report } : cmd === 'request_permission' ? 'denied' : null
	);
	win[BRIDGE_GLOBAL] = { invoke, listen: vi.fn() };
	return invoke;
}

afterEach(() => {
	cleanup();
	delete win[BRIDGE_GLOBAL];
});

const row = (kind: string) => document.querySelector(`[data-permission="${kind}"]`) as HTMLElement;

describe('PermissionsCard', () => {
	it('shows each state with its badge and button, and turns "Allow" into "Open System Settings" once asked', async () => {
		const invoke = bridge({
			platform_supported: true,
			microphone: 'denied',
			accessibility: 'not_determined',
			screen_recording: 'granted'
		});
		const seen: unknown[] = [];
		render(PermissionsCard, { onStatusChange: (report: unknown) => seen.push(report) });
		await waitFor(() => expect(row('microphone')).toBeTruthy());
		expect(row('microphone').textContent).toContain('Not allowed');
		expect(row('microphone').textContent).toContain('Open System Settings');
		expect(row('accessibility').textContent).toContain('Not set yet');
		expect(row('screen_recording').textContent).toContain('Allowed');
		expect(row('screen_recording').querySelector('button')).toBeNull();
		expect(seen).toHaveLength(1);

		await fireEvent.click(screen.getByRole('button', { name: 'Allow' }));
		await waitFor(() => expect(row('accessibility').textContent).toContain('Open System Settings'));
		expect(invoke).toHaveBeenCalledWith('request_permission', { kind: 'accessibility' });

		await fireEvent.click(row('microphone').querySelector('button')!);
		expect(invoke).toHaveBeenCalledWith('open_permission_settings', { kind: 'microphone' });
	});

	it('offers "Allow" for a microphone not yet asked', async () => {
		bridge({
			platform_supported: true,
			microphone: 'not_determined',
			accessibility: 'granted',
			screen_recording: 'denied'
		});
		render(PermissionsCard);
		await waitFor(() => expect(row('microphone')).toBeTruthy());
		expect(row('microphone').textContent).toContain('Allow');
		expect(row('screen_recording').textContent).toContain('must be restarted');
	});
});
