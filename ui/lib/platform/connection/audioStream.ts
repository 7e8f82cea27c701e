import { get, writable, type Readable, type Writable } from 'svelte/store';
import { backendHost, backendPort } from './readiness';

export interface AudioStatus {
	connected: boolean;
	playing: boolean;
	buffering: boolean;
	messageCount: number;
	chunkCount: number;
	bytesReceived: number;
	volume: number;
	lastError: string;
}

export const DEFAULT_VOLUME = 0.7;

export const initialAudioStatus = (): AudioStatus => ({
	connected: false,
	playing: false,
	buffering: false,
	messageCount: 0,
	chunkCount: 0,
	bytesReceived: 0,
	volume: DEFAULT_VOLUME,
	lastError: ''
});

export const audioStatus: Writable<AudioStatus> = writable(initialAudioStatus());

/** The parts of the web view's audio output the stream uses. */
export interface AudioBufferLike {
	getChannelData(channel: number): Float32Array;
}
export interface AudioSourceLike {
	buffer: AudioBufferLike | null;
	onended: (() => void) | null;
	connect(node: unknown): void;
	disconnect(): void;
	start(): void;
	stop(): void;
}
export interface GainLike {
	gain: { value: number };
	connect(node: unknown): void;
}
export interface AudioContextLike {
	state: string;
	destination: unknown;
	resume(): Promise<void>;
	createGain(): GainLike;
	createBuffer(channels: number, length: number, sampleRate: number): AudioBufferLike;
	createBufferSource(): AudioSourceLike;
}

export interface AudioSocketLike {
	readyState: number;
	binaryType: string;
	onopen: (() => void) | null;
	onclose: (() => void) | null;
	onerror: ((event: unknown) => void) | null;
	onmessage: ((event: { data: unknown }) => void) | null;
	close(): void;
}

interface GestureSource {
	addEventListener(type: string, listener: () => void, options?: { once?: boolean }): void;
}

export interface AudioStreamOptions {
	createSocket?: (url: string) => AudioSocketLike;
	createAudioContext?: (sampleRate: number) => AudioContextLike;
	now?: () => number;
	document?: GestureSource;
	location?: { protocol: string };
	host?: Readable<string>;
	port?: Readable<number>;
	status?: Writable<AudioStatus>;
}

const OPEN = 1;
const CONNECTING = 0;
export const RECONNECT_DELAY_MS = 3000;

function defaultAudioContext(sampleRate: number): AudioContextLike {
	const scope = globalThis as unknown as Record<string, new (options: { sampleRate: number }) => AudioContextLike>;
	const Context = scope.AudioContext ?? scope.webkitAudioContext;
	if (!Context) throw new Error('No audio output in this browser');
	return new Context({ sampleRate });
}

/** The test pattern: 440 Hz then 880 Hz beeps in two seconds, with 10 ms fades at both ends. */
export function testTone(sampleRate: number): Float32Array {
	const samples = new Float32Array(2 * sampleRate);
	const beep = (from: number, to: number, freq: number) => {
		for (let i = Math.round(from * sampleRate); i < Math.round(to * sampleRate); i++) {
			samples[i] = 0.5 * Math.sin((2 * Math.PI * freq * i) / sampleRate);
		}
	};
	beep(0, 0.3, 440);
	beep(0.6, 0.9, 880);
	const fade = Math.round(0.01 * sampleRate);
	for (let i = 0; i < fade; i++) {
		samples[i] *= i / fade;
		samples[samples.length - 1 - i] *= i / fade;
	}
	return samples;
}

let instance: AudioStreamService | null = null;

/** Plays the core's speech on clients that are not beside it: PCM frames from "/ws/audio", one utterance at a time. */
export class AudioStreamService {
	websocket: AudioSocketLike | null = null;
	audioContext: AudioContextLike | null = null;
	gainNode: GainLike | null = null;
	reconnectTimeout: ReturnType<typeof setTimeout> | null = null;
	volume = DEFAULT_VOLUME;
	readonly sampleRate = 16000;
	isReceivingAudio = false;
	currentBuffer: Int16Array[] = [];
	activePlayback: AudioSourceLike | null = null;
	lastChunkTime = 0;
	activityCheckInterval: ReturnType<typeof setInterval> | null = null;
	readonly ACTIVITY_CHECK_INTERVAL_MS = 100;
	readonly MIN_MESSAGE_LENGTH_MS = 200;
	readonly MAX_SILENCE_DURATION_MS = 2000;

	private manualClose = false;
	private readonly createSocket: (url: string) => AudioSocketLike;
	private readonly createAudioContext: (sampleRate: number) => AudioContextLike;
	private readonly now: () => number;
	private readonly location: { protocol: string } | undefined;
	private readonly host: Readable<string>;
	private readonly port: Readable<number>;
	private readonly status: Writable<AudioStatus>;

	constructor(options: AudioStreamOptions = {}) {
		this.createSocket = options.createSocket ?? ((url) => new WebSocket(url) as unknown as AudioSocketLike);
		this.createAudioContext = options.createAudioContext ?? defaultAudioContext;
		this.now = options.now ?? Date.now;
		this.location = options.location ?? (typeof location === 'undefined' ? undefined : location);
		this.host = options.host ?? backendHost;
		this.port = options.port ?? backendPort;
		this.status = options.status ?? audioStatus;
		this.volume = get(this.status).volume;
		this.status.subscribe((status) => {
			if (status.volume !== this.volume) this.setVolume(status.volume);
		});
		// Browsers allow sound only after a user gesture.
		const doc = options.document ?? (typeof document === 'undefined' ? undefined : document);
		for (const type of ['click', 'touchstart', 'keydown']) {
			doc?.addEventListener(type, () => void this.ensureAudioContext(), { once: true });
		}
	}

	static getInstance(): AudioStreamService {
		instance ??= new AudioStreamService();
		return instance;
	}

	connect(): void {
		const state = this.websocket?.readyState;
		if (state === OPEN || state === CONNECTING) return;
		this.manualClose = false;
		this.clearReconnect();
		this.ensureAudioContext();
		this.resetUtterance();
		const scheme = this.location?.protocol === 'https:' ? 'wss:' : 'ws:';
		const url = `${scheme}//${get(this.host)}:${get(this.port)}/ws/audio`;
		let socket: AudioSocketLike;
		try {
			socket = this.createSocket(url);
		} catch (error) {
			console.error('Failed to create WebSocket:', error);
			this.scheduleReconnect();
			return;
		}
		socket.binaryType = 'arraybuffer';
		this.websocket = socket;
		// Events of a socket that was already replaced or closed by hand must not touch the current one.
		const current = () => this.websocket === socket;
		socket.onopen = () => {
			if (!current()) return;
			this.patch({ connected: true, lastError: '' });
			this.startActivityCheck();
		};
		socket.onmessage = (event) => {
			if (current()) this.receive(event.data);
		};
		socket.onclose = () => {
			if (!current()) return;
			this.websocket = null;
			this.patch({ connected: false });
			if (!this.manualClose) this.scheduleReconnect();
		};
		socket.onerror = (event) => {
			if (!current()) return;
			console.error('Audio WebSocket error:', event);
			this.patch({ lastError: 'WebSocket error' });
		};
	}

	disconnect(): void {
		this.manualClose = true;
		this.clearReconnect();
		if (this.activityCheckInterval !== null) clearInterval(this.activityCheckInterval);
		this.activityCheckInterval = null;
		this.stopPlayback();
		this.resetUtterance();
		const socket = this.websocket;
		this.websocket = null;
		socket?.close();
		this.patch({ connected: false, playing: false, buffering: false });
	}

	setVolume(value: number): void {
		const volume = Math.min(1, Math.max(0, Number.isFinite(value) ? value : 0));
		this.volume = volume;
		if (this.gainNode) this.gainNode.gain.value = volume;
		this.patch({ volume });
	}

	playTestTone(): void {
		try {
			this.play(testTone(this.sampleRate));
		} catch (error) {
			console.error('Failed to play test tone:', error);
		}
	}

	forcePlayCurrentBuffer(): void {
		this.endUtterance();
	}

	/** One binary frame of signed 16-bit little-endian samples. */
	receive(data: unknown): void {
		if (!(data instanceof ArrayBuffer) || data.byteLength === 0) return;
		try {
			const samples = new Int16Array(data);
			const now = this.now();
			if (!this.isReceivingAudio || now - this.lastChunkTime > this.MAX_SILENCE_DURATION_MS) {
				this.endUtterance();
				this.isReceivingAudio = true;
				this.currentBuffer = [];
				this.patch({ buffering: true });
			}
			this.currentBuffer.push(samples);
			this.lastChunkTime = now;
			this.status.update((s) => ({
				...s,
				chunkCount: s.chunkCount + 1,
				bytesReceived: s.bytesReceived + data.byteLength
			}));
		} catch (error) {
			console.error('Error handling audio data:', error);
			this.patch({ lastError: 'Error processing audio data' });
		}
	}

	/** Ends the utterance being collected and plays it, unless it is too short to be speech. */
	endUtterance(): void {
		if (!this.isReceivingAudio || this.currentBuffer.length === 0) return;
		const frames = this.currentBuffer;
		this.currentBuffer = [];
		this.isReceivingAudio = false;
		const total = frames.reduce((sum, frame) => sum + frame.length, 0);
		if ((total / this.sampleRate) * 1000 < this.MIN_MESSAGE_LENGTH_MS) {
			this.patch({ buffering: false });
			return;
		}
		let played: boolean;
		try {
			const floats = new Float32Array(total);
			let at = 0;
			for (const frame of frames) {
				for (let i = 0; i < frame.length; i++) floats[at + i] = frame[i] / 32768;
				at += frame.length;
			}
			played = this.play(floats);
		} catch (error) {
			console.error('Error finalizing audio message:', error);
			this.patch({ buffering: false, lastError: 'Error finalizing audio' });
			return;
		}
		if (!played) {
			this.patch({ buffering: false });
			return;
		}
		this.status.update((s) => ({ ...s, buffering: false, playing: true, messageCount: s.messageCount + 1 }));
	}

	/** A newer utterance cuts off the one that is playing; it never waits. Answers whether playback started. */
	private play(samples: Float32Array): boolean {
		const context = this.ensureAudioContext();
		if (!context || !this.gainNode) throw new Error('Audio context not available');
		const buffer = context.createBuffer(1, samples.length, this.sampleRate);
		buffer.getChannelData(0).set(samples);
		this.stopPlayback();
		try {
			const source = context.createBufferSource();
			source.buffer = buffer;
			source.connect(this.gainNode);
			source.onended = () => {
				if (this.activePlayback !== source) return;
				this.activePlayback = null;
				this.patch({ playing: false });
			};
			source.start();
			this.activePlayback = source;
			this.patch({ playing: true });
			return true;
		} catch (error) {
			console.error('Error playing audio buffer:', error);
			this.patch({ playing: false, lastError: 'Error playing audio' });
			return false;
		}
	}

	private stopPlayback(): void {
		const source = this.activePlayback;
		if (!source) return;
		this.activePlayback = null;
		source.onended = null;
		try {
			source.stop();
			source.disconnect();
		} catch {
			// already ended
		}
	}

	ensureAudioContext(): AudioContextLike | null {
		if (!this.audioContext) {
			try {
				const context = this.createAudioContext(this.sampleRate);
				const gain = context.createGain();
				gain.gain.value = this.volume;
				gain.connect(context.destination);
				this.audioContext = context;
				this.gainNode = gain;
			} catch (error) {
				console.error('Failed to initialize audio:', error);
				this.patch({ lastError: 'Audio initialization failed' });
				return null;
			}
		}
		if (this.audioContext.state === 'suspended') {
			this.audioContext.resume().catch((error) => console.error('Failed to resume AudioContext:', error));
		}
		return this.audioContext;
	}

	private startActivityCheck(): void {
		if (this.activityCheckInterval !== null) clearInterval(this.activityCheckInterval);
		this.activityCheckInterval = setInterval(() => {
			if (
				this.isReceivingAudio &&
				this.currentBuffer.length > 0 &&
				this.now() - this.lastChunkTime > this.MAX_SILENCE_DURATION_MS
			) {
				this.endUtterance();
			}
		}, this.ACTIVITY_CHECK_INTERVAL_MS);
	}

	private scheduleReconnect(): void {
		if (this.reconnectTimeout !== null) return;
		this.reconnectTimeout = setTimeout(() => {
			this.reconnectTimeout = null;
			this.connect();
		}, RECONNECT_DELAY_MS);
	}

	private clearReconnect(): void {
		if (this.reconnectTimeout !== null) clearTimeout(this.reconnectTimeout);
		this.reconnectTimeout = null;
	}

	private resetUtterance(): void {
		this.isReceivingAudio = false;
		this.currentBuffer = [];
		this.lastChunkTime = 0;
	}

	private patch(fields: Partial<AudioStatus>): void {
		this.status.update((status) => ({ ...status, ...fields }));
	}
}
