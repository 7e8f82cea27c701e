import { get, writable } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
	AudioStreamService,
	initialAudioStatus,
	testTone,
	type AudioSocketLike,
	type AudioSourceLike,
	type AudioStatus
} from './audioStream';

class FakeAudioSocket implements AudioSocketLike {
	readyState = 0;
	binaryType = 'blob';
	onopen: (() => void) | null = null;
	onclose: (() => void) | null = null;
	onerror: ((event: unknown) => void) | null = null;
	onmessage: ((event: { data: unknown }) => void) | null = null;
	constructor(readonly url: string) {}
	close() {
		this.readyState = 2;
	}
	open() {
		this.readyState = 1;
		this.onopen?.();
	}
	closed() {
		this.readyState = 3;
		this.onclose?.();
	}
}

class FakeSource implements AudioSourceLike {
	buffer: { getChannelData(c: number): Float32Array } | null = null;
	onended: (() => void) | null = null;
	started = false;
	stopped = false;
	connect() {}
	disconnect() {}
	start() {
		this.started = true;
	}
	stop() {
		this.stopped = true;
	}
	samples() {
		return this.buffer!.getChannelData(0);
	}
}

function setup(options: { failAudio?: boolean } = {}) {
	const sockets: FakeAudioSocket[] = [];
	const sources: FakeSource[] = [];
	const gain = { gain: { value: -1 }, connect() {} };
	const contexts: number[] = [];
	const status = writable<AudioStatus>(initialAudioStatus());
	const service = new AudioStreamService({
		createSocket: (url) => {
			const socket = new FakeAudioSocket(url);
			sockets.push(socket);
			return socket;
		},
		createAudioContext: (rate) => {
			if (options.failAudio) throw new Error('no audio');
			contexts.push(rate);
			return {
				state: 'running',
				destination: {},
				resume: async () => {},
				createGain: () => gain,
				createBuffer: (_channels, length) => {
					const data = new Float32Array(length);
					return { getChannelData: () => data };
				},
				createBufferSource: () => {
					const source = new FakeSource();
					sources.push(source);
					return source;
				}
			};
		},
		document: new EventTarget(),
		location: { protocol: 'http:' },
		host: writable('192.168.1.20'),
		port: writable(49111),
		status
	});
	service.connect();
	sockets[0].open();
	const frame = (samples: number, value = 16384) =>
		sockets[sockets.length - 1].onmessage?.({ data: new Int16Array(samples).fill(value).buffer });
	return { service, sockets, sources, gain, contexts, status, frame, read: () => get(status) };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('AudioStreamService utterances', () => {
	it('connects to /ws/audio on the core host with an output at 16000 Hz and byte-buffer frames', () => {
		const { sockets, contexts, read } = setup();
		expect(sockets[0].url).toBe('ws://192.168.1.20:49111/ws/audio');
		expect(sockets[0].binaryType).toBe('arraybuffer');
		expect(contexts).toEqual([16000]);
		expect(read().connected).toBe(true);
	});

	it('joins frames with 1500 ms gaps into one utterance and plays it about 2 s after the last frame', () => {
		const { frame, sources, read } = setup();
		for (let i = 0; i < 3; i++) {
			frame(1600);
			vi.advanceTimersByTime(1500);
		}
		expect(sources).toHaveLength(0);
		expect(read()).toMatchObject({ buffering: true, chunkCount: 3, bytesReceived: 9600 });
		vi.advanceTimersByTime(600);
		expect(sources).toHaveLength(1);
		expect(sources[0].samples()).toHaveLength(4800);
		expect(sources[0].samples()[0]).toBe(0.5);
		expect(read()).toMatchObject({ buffering: false, playing: true, messageCount: 1 });
	});

	it('starts a new utterance after a 2100 ms gap and plays the first at once', () => {
		const { frame, sources } = setup();
		frame(3200);
		vi.advanceTimersByTime(2100);
		expect(sources).toHaveLength(1);
		frame(3200);
		vi.advanceTimersByTime(2100);
		expect(sources).toHaveLength(2);
		expect([sources[0].stopped, sources[1].started]).toEqual([true, true]);
	});

	it.each([
		[3199, 0],
		[3200, 1]
	])('an utterance of %i samples is played %i times', (samples, played) => {
		const { frame, sources, read } = setup();
		frame(samples);
		vi.advanceTimersByTime(2200);
		expect(sources).toHaveLength(played);
		expect(read()).toMatchObject({ buffering: false, messageCount: played });
	});

	it('"Play Now" plays what has arrived; frames after it start a new utterance', () => {
		const { service, frame, sources } = setup();
		frame(3200);
		service.forcePlayCurrentBuffer();
		expect(sources).toHaveLength(1);
		frame(3200);
		expect(service.isReceivingAudio).toBe(true);
		expect(service.currentBuffer).toHaveLength(1);
	});

	it('counts an odd-length frame as an error and keeps the utterance', () => {
		const { sockets, frame, service, read } = setup();
		frame(1600);
		vi.spyOn(console, 'error').mockImplementation(() => {});
		sockets[0].onmessage?.({ data: new ArrayBuffer(641) });
		sockets[0].onmessage?.({ data: 'text frame' });
		expect(read()).toMatchObject({ lastError: 'Error processing audio data', chunkCount: 1 });
		expect(service.currentBuffer).toHaveLength(1);
	});

	it('collects frames without an audio output and fails each ending utterance', () => {
		const { frame, read } = setup({ failAudio: true });
		vi.spyOn(console, 'error').mockImplementation(() => {});
		frame(3200);
		vi.advanceTimersByTime(2200);
		expect(read()).toMatchObject({
			chunkCount: 1,
			buffering: false,
			playing: false,
			lastError: 'Error finalizing audio'
		});
	});
});

describe('AudioStreamService volume and connection', () => {
	it('clamps the volume, applies it to the gain and follows the store', () => {
		const { service, gain, status, read } = setup();
		expect(gain.gain.value).toBe(0.7);
		service.setVolume(1.5);
		expect([gain.gain.value, read().volume]).toEqual([1, 1]);
		status.update((s) => ({ ...s, volume: 0.25 }));
		expect([service.volume, gain.gain.value]).toEqual([0.25, 0.25]);
	});

	it('reconnects 3000 ms after a close, but not after disconnect until connect is called again', () => {
		const { service, sockets, read } = setup();
		sockets[0].closed();
		expect(read().connected).toBe(false);
		vi.advanceTimersByTime(2999);
		expect(sockets).toHaveLength(1);
		vi.advanceTimersByTime(1);
		expect(sockets).toHaveLength(2);

		sockets[1].open();
		service.disconnect();
		sockets[1].closed();
		vi.advanceTimersByTime(10000);
		expect(sockets).toHaveLength(2);
		service.connect();
		expect(sockets).toHaveLength(3);
	});

	it('plays a two-second test pattern with silent ends', () => {
		const tone = testTone(16000);
		expect(tone).toHaveLength(32000);
		expect([tone[0], tone[31999], tone[8000], tone[20000]]).toEqual([0, 0, 0, 0]);
		expect(Math.max(...tone.slice(0, 4800))).toBeCloseTo(0.5, 2);
		const { service, sources } = setup();
		service.playTestTone();
		expect(sources[0].samples()).toEqual(tone);
	});
});

describe('AudioStreamService buffer', () => {
	it('keeps views of the received byte buffers, never copies', () => {
		const { service, sockets } = setup();
		const received = [new Int16Array(1600).buffer, new Int16Array(800).buffer];
		for (const data of received) sockets[0].onmessage?.({ data });
		expect(service.currentBuffer.map((view) => view.buffer)).toEqual(received);
		service.currentBuffer.forEach((view, i) => expect(view.buffer).toBe(received[i]));
	});
});
