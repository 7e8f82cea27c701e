import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { MessageSocket } from '$lib/platform/connection';
import type { AudioFileRef } from '$lib/platform/core/records/configuration';
import AudioFilePlayer from './AudioFilePlayer.svelte';
import { currentAudioLibraryFile } from './library';

afterEach(() => {
	cleanup();
	currentAudioLibraryFile.set(null);
});

function socket() {
	const handlers = new Map<string, (message: unknown) => void>();
	const ws = {
		addCommandHandler: (command: string, handler: (message: unknown) => void) => void handlers.set(command, handler),
		removeCommandHandler: (command: string) => void handlers.delete(command)
	} as unknown as MessageSocket;
	return Object.assign(ws, { handlers });
}

const A = { name: 'a.mp3', path: '' };
const B = { name: 'b.wav', path: 'alerts' };

function players(play: (file: AudioFileRef) => Promise<unknown>) {
	const ws = socket();
	const a = render(AudioFilePlayer, { file: A, ws, play });
	const b = render(AudioFilePlayer, { file: B, ws: socket(), play });
	const button = (view: typeof a) => view.container.querySelector('button')!;
	return { ws, a, b, button };
}

describe('AudioFilePlayer', () => {
	it('starting B while A plays stops A with a second call and marks it stopped', async () => {
		const play = vi.fn(async (_file: AudioFileRef) => {});
		const { a, b, button } = players(play);
		await fireEvent.click(button(a));
		expect(get(currentAudioLibraryFile)).toBe('/a.mp3');
		await fireEvent.click(button(b));
		expect(play.mock.calls.map(([file]) => file.name)).toEqual(['a.mp3', 'a.mp3', 'b.wav']);
		expect(get(currentAudioLibraryFile)).toBe('alerts/b.wav');
		expect([button(a).title, button(b).title]).toEqual(['Play', 'Stop']);
	});

	it('a failed start flips back and clears the current file', async () => {
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		const { a, button } = players(async () => Promise.reject(new Error('busy')));
		await fireEvent.click(button(a));
		await vi.waitFor(() => expect(button(a).title).toBe('Play'));
		expect(get(currentAudioLibraryFile)).toBeNull();
		error.mockRestore();
	});

	it('stops on the finished message of its own file only, and a destroyed player stops its file', async () => {
		const play = vi.fn(async (_file: AudioFileRef) => {});
		const { ws, a, button } = players(play);
		await fireEvent.click(button(a));
		const finished = ws.handlers.get('audio_library_playback_finished')!;
		finished({ audio_file: { name: 'a.mp3', path: 'other' } });
		await Promise.resolve();
		expect(button(a).title).toBe('Stop');
		a.unmount();
		expect(play).toHaveBeenCalledTimes(2);
		expect(get(currentAudioLibraryFile)).toBeNull();
	});
});
