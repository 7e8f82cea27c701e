import { get } from 'svelte/store';
import { beforeEach, describe, expect, it } from 'vitest';
import { otherLanguageCode, spokenLanguage, ttsLanguageFilterScope } from './frame';
import { setEmbeddedMedia, embeddedMediaStore } from './media';
import { ttsLanguageFilterByScope } from './persisted';
import { emitUiSignal, uiSignal } from './signal';
import { ttsLanguageFilter } from './ttsFilter';

describe('ttsLanguageFilter', () => {
	beforeEach(() => {
		ttsLanguageFilterByScope.set({});
		ttsLanguageFilterScope.set('');
		spokenLanguage.set('other');
		otherLanguageCode.set('pt');
	});

	it('follows the spoken language until a choice is made for it, then lapses when it changes', () => {
		ttsLanguageFilterScope.set('General:Clippy');
		expect(get(ttsLanguageFilter)).toBe('pt');
		ttsLanguageFilter.set('en');
		expect(get(ttsLanguageFilter)).toBe('en');
		expect(get(ttsLanguageFilterByScope)).toEqual({ 'General:Clippy': { language: 'en', spoken: 'pt' } });
		ttsLanguageFilterScope.set('General:Other');
		expect(get(ttsLanguageFilter)).toBe('pt');
		ttsLanguageFilterScope.set('General:Clippy');
		spokenLanguage.set('de');
		expect(get(ttsLanguageFilter)).toBe('de');
	});

	it('ignores a choice while no scope is set and updates through the current value', () => {
		ttsLanguageFilter.set('en');
		expect(get(ttsLanguageFilterByScope)).toEqual({});
		ttsLanguageFilterScope.set('s');
		ttsLanguageFilter.update((v) => v + '-BR');
		expect(get(ttsLanguageFilter)).toBe('pt-BR');
	});
});

describe('uiSignal and embedded media', () => {
	it('delivers each signal as a new object, also when it repeats', () => {
		const seen: unknown[] = [];
		const stop = uiSignal.subscribe((s) => seen.push(s));
		emitUiSignal('secret_saved', { a: 1 });
		emitUiSignal('secret_saved', { a: 1 });
		stop();
		expect(seen).toHaveLength(3);
		expect(seen[1]).not.toBe(seen[2]);
		expect(seen[2]).toMatchObject({ tag: 'secret_saved', data: { a: 1 }, timestamp: expect.any(Number) });
	});

	it('keys the media list by id, a later item winning', () => {
		setEmbeddedMedia([
			{ id: 'x', url: 'u1', type: 'video' },
			{ id: 'y', url: 'u2', type: 'image' },
			{ id: 'x', url: 'u3', type: 'video' }
		]);
		expect(Object.keys(get(embeddedMediaStore))).toEqual(['x', 'y']);
		expect(get(embeddedMediaStore).x.url).toBe('u3');
	});
});
