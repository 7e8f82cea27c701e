/** An audio device as the core lists it. */
export interface AudioDeviceInfo {
	/** The core's device number. */
	index?: number;
	name: string;
	/** The host audio interface: 0 is the one the selector offers. */
	hostapi: number;
	max_input_channels: number;
	max_output_channels: number;
	default_samplerate: number;
}
