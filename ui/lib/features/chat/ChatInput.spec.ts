import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { ConfigService, CoreService } from '$lib/platform/core';
import type { CorvaneConfig } from '$lib/platform/core/records/configuration';
import {
	corvaneThinking,
	corvanesConfigsStore,
	currentConfigDir,
	focusedCorvane,
	isProcessingInput
} from '$lib/features/workspace';
import ChatInput from './ChatInput.svelte';

const clippy: CorvaneConfig = {
	name: 'Clippy',
	features: { conversation_provider: 'local_llm', tts_provider: 'edge_tts', condense_conversation: true }
};

beforeEach(() => {
	URL.createObjectURL = vi.fn(() => 'blob:preview');
	URL.revokeObjectURL = vi.fn();
	corvanesConfigsStore.set({ Clippy: clippy });
	focusedCorvane.set('Clippy');
	corvaneThinking.set(new Set());
	isProcessingInput.set(false);
	currentConfigDir.set({ name: 'General' } as never);
});

/** The panel, its text field and the spy on its saves. */
function panel() {
	const save = vi.spyOn(ConfigService, 'saveCorvaneConfig').mockResolvedValue(undefined as never);
	const { container } = render(ChatInput, { props: { configName: 'General', goto: () => {} } });
	return { container, save, field: container.querySelector('[data-chat-text]') as HTMLTextAreaElement };
}
afterEach(cleanup);

const png = (name: string) => new File(['x'], name, { type: 'image/png' });

function paste(target: Element, files: File[]) {
	const items = files.map((file) => ({ kind: 'file', type: file.type, getAsFile: () => file }));
	const event = new Event('paste', { bubbles: true, cancelable: true });
	Object.defineProperty(event, 'clipboardData', { value: { items } });
	target.dispatchEvent(event);
	return event;
}

describe('chat input', () => {
	it('attaches at most two of three pasted images, and a paste of no image keeps its default', async () => {
		const { container } = render(ChatInput, { props: { configName: 'General', goto: () => {} } });
		const field = container.querySelector('[data-chat-text]')!;
		const event = paste(field, [png('a.png'), png('b.png'), png('c.png')]);
		expect(event.defaultPrevented).toBe(true);
		await waitFor(() => expect(container.querySelectorAll('[data-attachment]')).toHaveLength(2));
		expect(paste(field, [new File(['x'], 'a.txt', { type: 'text/plain' })]).defaultPrevented).toBe(false);
	});

	it('a failed send frees the panel and keeps the text', async () => {
		vi.spyOn(console, 'error').mockImplementation(() => {});
		const send = vi.spyOn(CoreService, 'sendTextToCorvane').mockRejectedValue(new Error('down') as never);
		const { container } = render(ChatInput, { props: { configName: 'General', goto: () => {} } });
		const field = container.querySelector('[data-chat-text]') as HTMLTextAreaElement;
		await fireEvent.input(field, { target: { value: 'Hello' } });
		await fireEvent.keyDown(field, { key: 'Enter' });
		await waitFor(() => expect(send).toHaveBeenCalled());
		await waitFor(() => expect(get(corvaneThinking).has('Clippy')).toBe(false));
		expect(field.value).toBe('Hello');
		expect((container.querySelector('[data-send]') as HTMLButtonElement).disabled).toBe(false);
	});

	it('"/volume 150" runs nothing; "/volume 33" saves the volume', async () => {
		const { container, save, field } = panel();
		for (const [value, calls] of [
			['150', 0],
			['33', 1]
		] as const) {
			await fireEvent.input(field, { target: { value: '/volume' } });
			await fireEvent.keyDown(field, { key: ' ' });
			await waitFor(() => expect(container.querySelector('[data-slash-menu="parameter"]')).not.toBeNull());
			await fireEvent.input(field, { target: { value: `/volume ${value}` } });
			await fireEvent.keyDown(field, { key: 'Enter' });
			await waitFor(() => expect(save).toHaveBeenCalledTimes(calls));
			await fireEvent.keyDown(field, { key: 'Escape' });
		}
		const body = (save.mock.calls[0][0] as { requestBody: { corvane_config: CorvaneConfig } }).requestBody;
		expect(body.corvane_config.sound?.volume).toBe(0.33);
	});

	it('/mute at volume 0 sets 0 and remembers nothing; /unmute then gives 1', async () => {
		corvanesConfigsStore.set({ Clippy: { ...clippy, sound: { volume: 0 } as CorvaneConfig['sound'] } });
		const { save, field } = panel();
		for (const [name, calls] of [
			['/mute', 1],
			['/unmute', 2]
		] as const) {
			await fireEvent.input(field, { target: { value: name } });
			await fireEvent.keyDown(field, { key: 'Enter' });
			await waitFor(() => expect(save).toHaveBeenCalledTimes(calls));
		}
		const volumes = save.mock.calls.map(
			([args]) => (args as { requestBody: { corvane_config: CorvaneConfig } }).requestBody.corvane_config.sound?.volume
		);
		expect(volumes).toEqual([0, 1]);
	});
});
