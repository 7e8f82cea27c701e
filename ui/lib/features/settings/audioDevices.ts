import type { AudioDevice } from '$lib/platform/core/records/settings';

export interface AudioDeviceLists {
	/** As the core sent them, so that a device's position is its index. */
	allAudioDevices: AudioDevice[];
	inputDevices: AudioDevice[];
	outputDevices: AudioDevice[];
}

// Plain code-unit order, as the core's names come: no locale rules.
const byCodeUnits = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

function compareDevices(a: AudioDevice, b: AudioDevice): number {
	return (
		byCodeUnits(String(a.name ?? ''), String(b.name ?? '')) ||
		a.max_input_channels - b.max_input_channels ||
		a.max_output_channels - b.max_output_channels ||
		a.default_samplerate - b.default_samplerate
	);
}

/** The devices the selectors offer: a rate, one of the first two host interfaces, channels of the kind. */
export function audioDeviceLists(devices: AudioDevice[]): AudioDeviceLists {
	const usable = devices.filter((device) => device.default_samplerate !== 0 && device.hostapi < 2);
	return {
		allAudioDevices: devices,
		inputDevices: usable.filter((device) => device.max_input_channels > 0).sort(compareDevices),
		outputDevices: usable.filter((device) => device.max_output_channels > 0).sort(compareDevices)
	};
}

/** The settings page's own load; a failure fails the page. */
export async function loadAudioDevices(core: { getAudioDevices(): Promise<AudioDevice[]> }): Promise<AudioDeviceLists> {
	return audioDeviceLists(await core.getAudioDevices());
}
