import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toastStore } from '$lib/kit/overlays';
import { ApiError, ConfigService } from '$lib/platform/core';
import type { CorvaneConfig, CorvaneConfigFile } from '$lib/platform/core/records/configuration';
import { createMuteToggle, toggleVoiceActivationDefault } from './actions';
import { corvanesConfigsStore, currentConfigDir } from './state';

const general = { name: 'General', is_default: true, is_deleted: false };
const file = (name: string): CorvaneConfigFile => ({ file: `${name}.yaml`, name, is_deleted: false, avatar: '' });
const corvane = (volume: number, star = false) =>
	({ sound: { volume, play_beep: false }, is_voice_activation_default: star }) as unknown as CorvaneConfig;

beforeEach(() => {
	currentConfigDir.set(general);
	corvanesConfigsStore.set({ Clippy: corvane(0.4, true), Sparky: corvane(0), Ghost: corvane(1) });
	toastStore.clear();
});
afterEach(() => corvanesConfigsStore.set(null));

const volume = (name: string) => get(corvanesConfigsStore)?.[name]?.sound?.volume;

describe('mute toggle', () => {
	it('remembers the volume per Corvane; unmuting without a memory gives 1; each save sends the whole entry', async () => {
		const save = vi.spyOn(ConfigService, 'saveCorvaneConfig').mockResolvedValue(null as never);
		const toggle = createMuteToggle();
		await toggle(file('Clippy'));
		expect(volume('Clippy')).toBe(0);
		await toggle(file('Clippy'));
		expect(volume('Clippy')).toBe(0.4);
		await toggle(file('Sparky'));
		expect(volume('Sparky')).toBe(1);
		expect(save.mock.calls.map(([call]) => [call.silent, call.requestBody.corvane_config.sound?.volume])).toEqual([
			[true, 0],
			[true, 0.4],
			[true, 1]
		]);
		expect(save.mock.calls[0][0].requestBody).toMatchObject({
			config_dir: general,
			corvane_file: file('Clippy'),
			corvane_config: { is_voice_activation_default: true, sound: { play_beep: false } }
		});
		// Another layout starts without memories.
		await createMuteToggle()(file('Clippy'));
		await createMuteToggle()(file('Clippy'));
		expect(volume('Clippy')).toBe(1);
	});

	it("a failed save restores the volume and shows the core's detail until closed", async () => {
		vi.spyOn(ConfigService, 'saveCorvaneConfig').mockRejectedValue(
			new ApiError(
				{ method: 'POST', url: '/config/save-corvane' },
				{ url: '/config/save-corvane', ok: false, status: 500, statusText: 'x', body: { detail: 'disk full' } },
				'x'
			)
		);
		await createMuteToggle()(file('Ghost'));
		expect(volume('Ghost')).toBe(1);
		expect(get(toastStore)).toMatchObject([{ message: 'disk full', type: 'error', autohide: false }]);
	});
});

describe('toggleVoiceActivationDefault', () => {
	it('on another Corvane makes it the only default; on the default leaves none', async () => {
		const call = vi.spyOn(ConfigService, 'setDefaultCorvane').mockResolvedValue(null as never);
		const defaults = () =>
			Object.entries(get(corvanesConfigsStore) ?? {})
				.filter(([, c]) => c.is_voice_activation_default)
				.map(([name]) => name);
		await toggleVoiceActivationDefault(general, 'Sparky');
		expect(defaults()).toEqual(['Sparky']);
		await toggleVoiceActivationDefault(general, 'Sparky');
		expect(defaults()).toEqual([]);
		expect(call).toHaveBeenCalledWith({ corvaneName: 'Sparky', requestBody: general });
	});
});
