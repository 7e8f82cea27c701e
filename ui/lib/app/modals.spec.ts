import { readFileSync } from 'node:fs';
import { relative } from 'node:path';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { modalStore } from '$lib/kit/overlays';
import { sourceFiles, uiDir } from '../../scripts/catalogue.mjs';
import ModalHost from './ModalHost.svelte';
import ModalPlaceholder from './ModalPlaceholder.svelte';
import { MODAL_NAMES, modalRegistry } from './modals';

afterEach(() => {
	cleanup();
	modalStore.clear();
});

/** Every modal name the UI's sources queue or close, with the file that names it first. */
function namesInSources(): Map<string, string> {
	const found = new Map<string, string>();
	for (const top of ['lib', 'routes']) {
		for (const file of sourceFiles(`${uiDir}/${top}`)) {
			const text = readFileSync(file, 'utf8');
			for (const m of text.matchAll(/component:\s*'(modal\w+)'|closeComponent\('(modal\w+)'\)/g)) {
				const name = m[1] ?? m[2];
				if (!found.has(name)) found.set(name, relative(uiDir, file));
			}
		}
	}
	return found;
}

describe('the modal registry', () => {
	it('knows every modal name the pages queue (an unknown one would block the queue)', () => {
		const unknown = [...namesInSources()].filter(([name]) => !(MODAL_NAMES as readonly string[]).includes(name));
		expect(unknown).toEqual([]);
		expect(namesInSources().size).toBeGreaterThan(0);
	});

	it('shows the component registered for the first queued name', async () => {
		modalStore.trigger({ type: 'component', component: 'modalMediaPlayer', meta: { mediaId: 'none' } });
		const { container } = render(ModalHost, { props: { registry: modalRegistry } });
		expect(container.querySelector('[data-modal]')).toBeNull();
		expect(document.querySelector('[role="dialog"]')).not.toBeNull();
	});

	// Holds while some registered name still waits for its component.
	const unbuilt = MODAL_NAMES.find((name) => modalRegistry[name] === ModalPlaceholder);
	it.skipIf(!unbuilt)(
		'answers false for a modal whose component is not built yet and lets the queue move on',
		async () => {
			const response = vi.fn();
			modalStore.trigger({ type: 'component', component: unbuilt!, response });
			modalStore.trigger({ type: 'alert', title: 'next' });
			const { getByText } = render(ModalHost, { props: { registry: modalRegistry } });
			await fireEvent.click(getByText('Close'));
			expect(response).toHaveBeenCalledWith(false);
			expect(get(modalStore).map((entry) => entry.title)).toEqual(['next']);
		}
	);

	it('shows nothing for a name it does not know and keeps the entry first', () => {
		modalStore.trigger({ type: 'component', component: 'modalNobodyKnows' });
		const { container } = render(ModalHost, { props: { registry: modalRegistry } });
		expect(container.innerHTML.replace(/<!---->/g, '')).toBe('');
		expect(get(modalStore)).toHaveLength(1);
	});
});
