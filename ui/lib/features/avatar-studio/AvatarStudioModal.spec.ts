import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

const core = vi.hoisted(() => ({
	getAvatarVariants: vi.fn(),
	getImageStylePrompts: vi.fn(),
	deleteAvatarVariant: vi.fn(),
	generateAvatarVariant: vi.fn(),
	writeAvatarPrompt: vi.fn(),
	openFileManager: vi.fn()
}));
vi.mock('$lib/platform/core', async (original) => ({
	...(await original<typeof import('$lib/platform/core')>()),
	CoreService: core
}));

import { modalStore } from '$lib/kit/overlays';
import AvatarStudioModal from './AvatarStudioModal.svelte';

const variant = (n: number) => ({
	file_name: `v${n}.png`,
	url: `data:image/png;base64,${n}`,
	prompt: `prompt ${n}`,
	style: 'anime',
	path: `/avatars/v${n}.png`
});

async function open(variants: unknown) {
	core.getAvatarVariants.mockImplementation(() =>
		variants instanceof Error ? Promise.reject(variants) : Promise.resolve(variants)
	);
	core.getImageStylePrompts.mockResolvedValue([{ style: 'anime', prompt: 'anime style' }]);
	const response = vi.fn();
	modalStore.set([{ type: 'component', component: 'modalAvatarStudio', meta: { corvaneName: 'Clippy' }, response }]);
	render(AvatarStudioModal);
	await waitFor(() => expect(core.getAvatarVariants).toHaveBeenCalledWith({ corvaneName: 'Clippy' }));
	return response;
}

afterEach(() => {
	cleanup();
	modalStore.clear();
	vi.clearAllMocks();
});

describe('AvatarStudioModal', () => {
	it('shows an empty studio when the variants cannot be read', async () => {
		await open(new Error('down'));
		expect(await screen.findByText('No images yet.')).toBeTruthy();
		expect(screen.queryByTestId('variant-count')).toBeNull();
	});

	it('numbers the newest highest, browses by keys and keeps the selection sane on delete', async () => {
		await open([variant(3), variant(2), variant(1)]);
		expect((await screen.findByAltText('Variant 3')).getAttribute('src')).toBe('data:image/png;base64,3');
		expect(screen.getByTestId('variant-count').textContent).toBe('3 / 3');
		await fireEvent.keyDown(window, { key: 'ArrowRight' });
		await fireEvent.keyDown(window, { key: 'ArrowRight' });
		await fireEvent.keyDown(window, { key: 'ArrowRight' });
		expect(screen.getByTestId('variant-count').textContent).toBe('1 / 3');
		core.deleteAvatarVariant.mockResolvedValueOnce(null);
		await fireEvent.click(screen.getByRole('button', { name: 'Delete variant' }));
		await waitFor(() => expect(screen.getByTestId('variant-count').textContent).toBe('1 / 2'));
		expect(core.deleteAvatarVariant).toHaveBeenCalledWith({ corvaneName: 'Clippy', fileName: 'v1.png' });
		// A failed delete keeps the variant without a word.
		core.deleteAvatarVariant.mockRejectedValueOnce(new Error('locked'));
		await fireEvent.click(screen.getByRole('button', { name: 'Delete variant' }));
		await Promise.resolve();
		expect(screen.getByTestId('variant-count').textContent).toBe('1 / 2');
		expect(screen.queryByRole('alert')).toBeNull();
	});

	it("generates from the variant's prompt and puts the answer first and selected", async () => {
		await open([variant(2), variant(1)]);
		await screen.findByAltText('Variant 2');
		await fireEvent.keyDown(window, { key: 'ArrowRight' });
		await fireEvent.click(screen.getByText('Use its prompt'));
		core.generateAvatarVariant.mockResolvedValueOnce(variant(9));
		await fireEvent.click(screen.getByText('Generate image'));
		await waitFor(() => expect(screen.getByTestId('variant-count').textContent).toBe('3 / 3'));
		expect(core.generateAvatarVariant).toHaveBeenCalledWith({
			requestBody: { corvane_name: 'Clippy', prompt: 'prompt 1', style: 'anime', reference: null }
		});
		expect(screen.getByAltText('Variant 3').getAttribute('src')).toBe('data:image/png;base64,9');
	});
});
