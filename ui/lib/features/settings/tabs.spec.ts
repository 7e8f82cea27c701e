import { writable, get } from 'svelte/store';
import { describe, expect, it } from 'vitest';
import type { AudioDevice } from '$lib/platform/core/records/settings';
import { audioDeviceLists } from './audioDevices';
import { takeCloseTarget } from './closeTarget';
import { findSettingsTab, visibleSettingsTabs } from './tabs';

describe('settings tabs', () => {
	it('shows the HUD tab only with a core that supports it', () => {
		expect(visibleSettingsTabs(true).map((tab) => tab.id)).toEqual([
			'general',
			'starcitizen',
			'hud',
			'sound',
			'stt',
			'tts',
			'secrets'
		]);
		expect(visibleSettingsTabs(false).map((tab) => tab.id)).not.toContain('hud');
		expect(visibleSettingsTabs(undefined)).toHaveLength(6);
	});

	it.each([
		['general', true, 'general'],
		['GEN', true, 'general'],
		['Local-AI', true, 'general'],
		['api-keys', true, 'secrets'],
		['Audio-Devices', true, 'sound'],
		['hud-profiles', true, 'hud'],
		['hud', false, undefined],
		['overlay', false, undefined],
		['nonsense', true, undefined],
		['', true, undefined],
		[null, true, undefined]
	])('"%s" (HUD %s) names %s', (value, hud, id) => {
		expect(findSettingsTab(visibleSettingsTabs(hud), value)?.id).toBe(id);
	});
});

const device = (name: string, fields: Partial<AudioDevice> = {}): AudioDevice => ({
	name,
	hostapi: 0,
	max_input_channels: 0,
	max_output_channels: 0,
	default_samplerate: 48000,
	...fields
});

describe('audio device lists', () => {
	it('keeps devices with a rate on the first two host interfaces, by kind, in the core order for all', () => {
		const all = [
			device('mic', { index: 0, max_input_channels: 2 }),
			device('speaker', { index: 1, max_output_channels: 2 }),
			device('no rate', { index: 2, max_input_channels: 1, default_samplerate: 0 }),
			device('wasapi', { index: 3, hostapi: 2, max_input_channels: 1 }),
			device('directsound', { index: 4, hostapi: 1, max_input_channels: 1, max_output_channels: 2 })
		];
		const lists = audioDeviceLists(all);
		expect(lists.allAudioDevices).toBe(all);
		expect(lists.inputDevices.map((d) => d.name)).toEqual(['directsound', 'mic']);
		expect(lists.outputDevices.map((d) => d.name)).toEqual(['directsound', 'speaker']);
	});

	it('sorts by name in code units, then input and output channels, then rate', () => {
		const lists = audioDeviceLists([
			device('b', { max_input_channels: 1 }),
			device('a', { max_input_channels: 2, default_samplerate: 48000 }),
			device('a', { max_input_channels: 2, default_samplerate: 44100 }),
			device('a', { max_input_channels: 1, max_output_channels: 2 }),
			device('a', { max_input_channels: 1, max_output_channels: 1 }),
			device('B', { max_input_channels: 1 }),
			device('Ä', { max_input_channels: 1 })
		]);
		expect(
			lists.inputDevices.map((d) => [d.name, d.max_input_channels, d.max_output_channels, d.default_samplerate])
		).toEqual([
			['B', 1, 0, 48000],
			['a', 1, 1, 48000],
			['a', 1, 2, 48000],
			['a', 2, 0, 44100],
			['a', 2, 0, 48000],
			['b', 1, 0, 48000],
			['Ä', 1, 0, 48000]
		]);
	});
});

describe('closing the settings page', () => {
	it.each([
		['/configs/General/edit/Clippy?tab=tts', 'General', '/configs/General/edit/Clippy?tab=tts'],
		[null, 'Star Citizen', '/configs/Star%20Citizen'],
		[null, undefined, '/configs/']
	])('after %s (current %s) goes to %s and forgets the editor', (last, current, target) => {
		const store = writable<string | null>(last);
		expect(takeCloseTarget(store, current)).toBe(target);
		expect(get(store)).toBeNull();
	});
});
