import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { nativeContext } from '$lib/platform/native';
import { fakeBridge } from '$lib/platform/native/fakeBridge.testing';
import PermissionsCard from './PermissionsCard.svelte';

/** A window whose native side reports `report` and answers a request with "denied". */
function nativeWindow(report: Record<string, unknown>) {
	const fake = fakeBridge({
		get_permissions: () => ({ ...report }),
		request_permission: () => 'denied',
		open_permission_settings: () => null
	});
	return { context: nativeContext(fake.backend), calls: fake.calls };
}

afterEach(() => cleanup());

const row = (kind: string) => document.querySelector(`[data-permission="${kind}"]`) as HTMLElement;

describe('PermissionsCard', () => {
	it('shows each state with its badge and button, and turns "Allow" into "Open System Settings" once asked', async () => {
		const { context, calls } = nativeWindow({
			platform_supported: true,
			microphone: 'denied',
			accessibility: 'not_determined',
			screen_recording: 'granted'
		});
		const seen: unknown[] = [];
		render(PermissionsCard, { props: { onStatusChange: (report: unknown) => seen.push(report) }, context });
		await waitFor(() => expect(row('microphone')).toBeTruthy());
		expect(row('microphone').textContent).toContain('Not allowed');
		expect(row('microphone').textContent).toContain('Open System Settings');
		expect(row('accessibility').textContent).toContain('Not set yet');
		expect(row('screen_recording').textContent).toContain('Allowed');
		expect(row('screen_recording').querySelector('button')).toBeNull();
		expect(seen).toHaveLength(1);

		await fireEvent.click(screen.getByRole('button', { name: 'Allow' }));
		await waitFor(() => expect(row('accessibility').textContent).toContain('Open System Settings'));
		expect(calls).toContainEqual({ cmd: 'request_permission', args: { kind: 'accessibility' } });

		await fireEvent.click(row('microphone').querySelector('button')!);
		await waitFor(() =>
			expect(calls).toContainEqual({ cmd: 'open_permission_settings', args: { kind: 'microphone' } })
		);
	});

	it('offers "Allow" for a microphone not yet asked', async () => {
		const { context } = nativeWindow({
			platform_supported: true,
			microphone: 'not_determined',
			accessibility: 'granted',
			screen_recording: 'denied'
		});
		render(PermissionsCard, { context });
		await waitFor(() => expect(row('microphone')).toBeTruthy());
		expect(row('microphone').textContent).toContain('Allow');
		expect(row('screen_recording').textContent).toContain('must be restarted');
	});
});
