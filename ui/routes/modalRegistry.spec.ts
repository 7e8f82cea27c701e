import { describe, expect, it } from 'vitest';
import { MODAL_NAMES } from '$lib/stores';
import { modalRegistry } from './modalRegistry';

describe('modal registry', () => {
	it('registers a component for every modal name the pages queue', () => {
		expect([...MODAL_NAMES].sort()).toEqual(
			[
				'modalAcceptTerms',
				'modalAddConfig',
				'modalAvailableSkills',
				'modalAvatarStudio',
				'modalConnectionLost',
				'modalCorvaneSwap',
				'modalCropAvatar',
				'modalDuplicateCorvane',
				'modalEnhanceBackstory',
				'modalKeyRecorder',
				'modalMediaPlayer',
				'modalMouseRecorder',
				'modalSelectAudioFile',
				'modalWhatsNew'
			].sort()
		);
		for (const name of MODAL_NAMES) expect(modalRegistry[name], name).toBeTruthy();
	});
});
