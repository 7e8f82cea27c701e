import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import '$lib/kit/components/testDom';
import type { PocketTtsStatus, Settings } from '$lib/platform/core/records/settings';
import PocketTtsSettings from './PocketTtsSettings.svelte';

afterEach(cleanup);

describe('PocketTtsSettings', () => {
	it('starts Pocket TTS only once the save of the new mode has ended', async () => {
		let settle!: () => void;
		const settled = vi.fn(() => new Promise<void>((resolve) => (settle = resolve)));
		const core = {
			getPocketTtsStatus: vi.fn(
				async () => ({ model: 'std', version: '', precompute_running: false }) as PocketTtsStatus
			),
			getPocketTtsModels: vi.fn(async () => []),
			precomputePocketTtsVoices: vi.fn(),
			startPocketTts: vi.fn(async () => null),
			stopPocketTts: vi.fn(async () => null),
			testPocketTts: vi.fn()
		};
		const pocket = { run_locally: false, quality: 'standard', custom_model: '' } as Settings['pocket_tts'];
		const onsave = vi.fn();
		render(PocketTtsSettings, { props: { settings: pocket, spokenLanguage: 'en', config: {}, onsave, settled, core } });
		await fireEvent.click(document.querySelector('input[name="pocket-tts-run-locally"][value="local"]')!);
		await waitFor(() => expect(onsave).toHaveBeenCalledTimes(1));
		expect(pocket.run_locally).toBe(true);
		await new Promise((resolve) => setTimeout(resolve, 10));
		expect(core.startPocketTts).not.toHaveBeenCalled();
		settle();
		await waitFor(() => expect(core.startPocketTts).toHaveBeenCalledTimes(1));
		expect(core.stopPocketTts).not.toHaveBeenCalled();
	});
});
