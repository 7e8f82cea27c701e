/** The names under which the root layout registers its modal components. */
export const MODAL_NAMES = [
	'modalConnectionLost',
	'modalAddConfig',
	'modalCropAvatar',
	'modalAvatarStudio',
	'modalKeyRecorder',
	'modalMouseRecorder',
	'modalSelectAudioFile',
	'modalAcceptTerms',
	'modalAvailableSkills',
	'modalMediaPlayer',
	'modalEnhanceBackstory',
	'modalDuplicateCorvane',
	'modalCorvaneSwap',
	'modalWhatsNew'
] as const;

export type ModalName = (typeof MODAL_NAMES)[number];
