import type { Component } from 'svelte';
import { AvatarStudioModal, CropAvatarModal } from '$lib/features/avatar-studio';
import { MediaPlayerModal } from '$lib/features/media';
import { ConnectionLostModal } from '$lib/features/start';
import { KeyRecorderModal, MouseRecorderModal } from '$lib/features/bindings';
import { AddConfigModal, CorvaneSwapModal, DuplicateCorvaneModal } from '$lib/features/workspace';
import { AcceptTermsModal } from '$lib/features/terms';
import { EnhanceBackstoryModal } from '$lib/features/editor';
import { WhatsNewModal } from '$lib/features/updates';
import { AvailableSkillsModal } from '$lib/features/skills';
import { AudioFileChooserModal } from '$lib/features/audio-library';
import ModalPlaceholder from './ModalPlaceholder.svelte';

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

const own: Partial<Record<ModalName, Component>> = {
	modalConnectionLost: ConnectionLostModal as Component,
	modalAcceptTerms: AcceptTermsModal as Component,
	modalCropAvatar: CropAvatarModal as Component,
	modalAvatarStudio: AvatarStudioModal as Component,
	modalMediaPlayer: MediaPlayerModal as Component,
	modalKeyRecorder: KeyRecorderModal as Component,
	modalMouseRecorder: MouseRecorderModal as Component,
	modalAddConfig: AddConfigModal as Component,
	modalDuplicateCorvane: DuplicateCorvaneModal as Component,
	modalCorvaneSwap: CorvaneSwapModal as Component,
	modalEnhanceBackstory: EnhanceBackstoryModal as Component,
	modalWhatsNew: WhatsNewModal as Component,
	modalAvailableSkills: AvailableSkillsModal as Component,
	modalSelectAudioFile: AudioFileChooserModal as Component
};

/** Named modals the pages queue; each name gets its own component as its part lands. */
export const modalRegistry: Record<ModalName, Component> = Object.fromEntries(
	MODAL_NAMES.map((name) => [name, own[name] ?? (ModalPlaceholder as Component)])
) as Record<ModalName, Component>;
