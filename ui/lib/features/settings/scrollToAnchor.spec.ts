import { tick } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { scrollToAnchor } from './scrollToAnchor';

afterEach(() => {
	vi.useRealTimers();
	document.body.innerHTML = '';
});

function anchor(id: string) {
	const element = Object.assign(document.createElement('div'), { id });
	element.scrollIntoView = vi.fn();
	document.body.append(element);
	return element.scrollIntoView as ReturnType<typeof vi.fn>;
}

describe('scrollToAnchor', () => {
	it('scrolls to an own anchor after the render, then after 300 and 800 ms; stopping ends it', async () => {
		vi.useFakeTimers();
		const scroll = anchor('shut-up-key');
		scrollToAnchor('#shut-up-key', ['pronunciation', 'shut-up-key']);
		await tick();
		expect(scroll).toHaveBeenCalledTimes(1);
		vi.advanceTimersByTime(300);
		expect(scroll).toHaveBeenCalledTimes(2);
		vi.advanceTimersByTime(500);
		expect(scroll).toHaveBeenCalledTimes(3);

		const stopped = anchor('pronunciation');
		scrollToAnchor('#pronunciation', ['pronunciation'])();
		await tick();
		vi.advanceTimersByTime(1000);
		expect(stopped).not.toHaveBeenCalled();
	});

	it('ignores a fragment that is not one of the tab anchors', async () => {
		vi.useFakeTimers();
		const scroll = anchor('vocabulary');
		scrollToAnchor('#vocabulary', ['pronunciation']);
		await tick();
		vi.advanceTimersByTime(1000);
		expect(scroll).not.toHaveBeenCalled();
	});
});
