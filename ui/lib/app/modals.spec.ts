import { describe, expect, it } from 'vitest';
import { MODAL_NAMES, modalRegistry } from './modals';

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
