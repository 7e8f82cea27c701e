import { get } from 'svelte/store';
import { describe, expect, it, vi } from 'vitest';
import { terminalMessages, type TerminalEntry } from './state';

const line = (n: number): TerminalEntry => ({
	message: `line ${n}`,
	logType: 'info',
	source: 'system',
	additional_data: {}
});

describe('terminalMessages', () => {
	it('keeps the newest 500 of a set and of an update, in storage too', () => {
		terminalMessages.set(Array.from({ length: 501 }, (_, i) => line(i + 1)));
		let kept = get(terminalMessages);
		expect(kept).toHaveLength(500);
		expect([kept[0].message, kept[499].message]).toEqual(['line 2', 'line 501']);

		terminalMessages.update((list) => [...list, line(502)]);
		kept = get(terminalMessages);
		expect([kept.length, kept[0].message, kept[499].message]).toEqual([500, 'line 3', 'line 502']);
		dispatchEvent(new Event('pagehide'));
		expect(JSON.parse(sessionStorage.getItem('terminal')!)).toHaveLength(500);
	});

	it('writes its session copy once a frame, the newest lines of the frame, and on pagehide', async () => {
		terminalMessages.set([]);
		dispatchEvent(new Event('pagehide'));
		const write = vi.spyOn(Storage.prototype, 'setItem');
		for (let n = 1; n <= 50; n++) terminalMessages.update((list) => [...list, line(n)]);
		expect(write).not.toHaveBeenCalled();
		await new Promise((frame) => requestAnimationFrame(frame));
		expect(write).toHaveBeenCalledTimes(1);
		expect(JSON.parse(sessionStorage.getItem('terminal')!)).toHaveLength(50);

		terminalMessages.update((list) => [...list, line(51)]);
		dispatchEvent(new Event('pagehide'));
		expect(JSON.parse(sessionStorage.getItem('terminal')!)).toHaveLength(51);
		await new Promise((frame) => requestAnimationFrame(frame));
		expect(write).toHaveBeenCalledTimes(2);
	});

	it('leaves inline images out of the session copy, and only there', () => {
		const images = { images: ['aGk='], image_base64: 'aGk=', image_url: '/generated.svg', memory_segments: ['x'] };
		terminalMessages.set([{ ...line(1), additional_data: images }, line(2)]);
		dispatchEvent(new Event('pagehide'));
		const stored = JSON.parse(sessionStorage.getItem('terminal')!);
		expect(stored.map((e: TerminalEntry) => e.additional_data)).toEqual([
			{ image_url: '/generated.svg', memory_segments: ['x'] },
			{}
		]);
		expect(get(terminalMessages)[0].additional_data).toEqual(images);
	});
});
