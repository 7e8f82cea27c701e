import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import './testDom';
import AudioDeviceSelector from './AudioDeviceSelector.svelte';

afterEach(() => cleanup());

const all = [
	{ index: 0, name: 'Headset', hostapi: 0, max_input_channels: 1, max_output_channels: 2, default_samplerate: 48000 },
	{ index: 1, name: 'Speakers', hostapi: 0, max_input_channels: 0, max_output_channels: 6, default_samplerate: 44100 },
	{ index: 2, name: 'Old card', hostapi: 1, max_input_channels: 2, max_output_channels: 2, default_samplerate: 48000 }
];

const radios = () => [...document.querySelectorAll<HTMLInputElement>('[data-device-list] input')];

describe('AudioDeviceSelector', () => {
	it('shows a stored index 0 as that device, its radios named by kind, with the output channels', async () => {
		const ondevicechange = vi.fn();
		render(AudioDeviceSelector, {
			props: { allDevices: all, devices: all, kind: 'output', selectedDevice: 0, ondevicechange }
		});
		expect(radios().map((radio) => [radio.id, radio.checked])).toEqual([
			['outputDevice-0', true],
			['outputDevice-1', false]
		]);
		expect(document.body.textContent).toContain('2 channels, 48.0 kHz');
		expect(document.body.textContent).toContain('6 channels, 44.1 kHz');
		await fireEvent.click(radios()[1]);
		expect(ondevicechange).toHaveBeenLastCalledWith(1);
	});

	it('starts on the system default without a device and counts input channels for an input', () => {
		render(AudioDeviceSelector, { props: { allDevices: all, devices: all, kind: 'input', selectedDevice: null } });
		expect(radios()).toEqual([]);
		cleanup();
		render(AudioDeviceSelector, { props: { allDevices: all, devices: all, kind: 'input', selectedDevice: 0 } });
		expect(radios()[0].id).toBe('inputDevice-0');
		expect(document.body.textContent).toContain('1 channel, 48.0 kHz');
	});
});
