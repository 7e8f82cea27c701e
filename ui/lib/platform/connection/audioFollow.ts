import { get, type Readable } from 'svelte/store';

export interface AudioStreamLike {
	connect(): void;
	disconnect(): void;
}

export interface AudioFollowOptions {
	stream: AudioStreamLike;
	isMaster: Readable<boolean>;
	host: Readable<string>;
	port: Readable<number>;
}

/**
 * Keeps the audio stream in step with the main connection: the host and port form can turn a master client into
 * another client (or back) without a page load, so every main connect decides again, not only the mount.
 * Answers the handler to give the main socket's connection status.
 */
export function followMainConnection({ stream, isMaster, host, port }: AudioFollowOptions): {
	onStatus: (connected: boolean) => void;
	stop: () => void;
} {
	let target: string | null = null;
	const onStatus = (connected: boolean) => {
		if (!connected) return;
		if (get(isMaster)) {
			if (target !== null) stream.disconnect();
			target = null;
			return;
		}
		const now = `${get(host)}:${get(port)}`;
		if (target === now) {
			stream.connect();
			return;
		}
		if (target !== null) stream.disconnect();
		target = now;
		stream.connect();
	};
	return {
		onStatus,
		stop: () => {
			if (target !== null) stream.disconnect();
			target = null;
		}
	};
}
