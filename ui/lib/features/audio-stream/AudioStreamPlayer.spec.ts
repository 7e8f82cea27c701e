import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import AudioStreamPlayer from './AudioStreamPlayer.svelte';
import { audioStatus, initialAudioStatus, type AudioStreamService } from '$lib/platform/connection/audioStream';

const base = initialAudioStatus();

afterEach(cleanup);

describe('AudioStreamPlayer', () => {
	it.each([
		[{}, 'Disconnected'],
		[{ connected: true }, 'Ready'],
		[{ connected: true, playing: true }, 'Playing'],
		[{ connected: true, playing: true, buffering: true }, 'Buffering...']
	])('with %j shows %s', (fields, label) => {
		audioStatus.set({ ...base, ...fields });
		render(AudioStreamPlayer, { service: {} as AudioStreamService });
		expect(screen.getByText(label)).toBeTruthy();
	});

	it('opens its controls: counters, volume and the buttons call the service', async () => {
		audioStatus.set({
			...base,
			connected: true,
			buffering: true,
			messageCount: 2,
			chunkCount: 5,
			bytesReceived: 3200,
			volume: 1,
			lastError: 'WebSocket error'
		});
		const service = { setVolume: vi.fn(), playTestTone: vi.fn(), forcePlayCurrentBuffer: vi.fn() };
		render(AudioStreamPlayer, { service: service as unknown as AudioStreamService });
		expect(screen.getByText('🔊 100%')).toBeTruthy();
		await fireEvent.click(screen.getByRole('button', { expanded: false }));
		expect(['Messages: 2', 'Chunks: 5', 'Data: 3.1 KB', 'WebSocket error'].map((t) => !!screen.getByText(t))).toEqual([
			true,
			true,
			true,
			true
		]);
		await fireEvent.input(screen.getByRole('slider'), { target: { value: '0.3' } });
		await fireEvent.click(screen.getByText('Test'));
		await fireEvent.click(screen.getByText('Play Now'));
		expect(service.setVolume).toHaveBeenCalledWith(0.3);
		expect([service.playTestTone.mock.calls.length, service.forcePlayCurrentBuffer.mock.calls.length]).toEqual([1, 1]);
	});
});
