// The avatar dialogs: cropping an own picture and the studio of generated variants.
import type { ModalEntry } from '$lib/kit/overlays';

export { default as CropAvatarModal } from './CropAvatarModal.svelte';
export { default as AvatarStudioModal } from './AvatarStudioModal.svelte';
export { IMAGE_STYLES, type ImageStyle } from './studio';
export { OUTPUT_SIZE, squareCentreCrop } from './avatarImage';

/** What the editor queues to crop an uploaded or dropped picture; `onImage` gets the 512 × 512 PNG data URL. */
export function cropAvatarEntry(image: string, onImage: (png: string) => void): ModalEntry {
	return {
		type: 'component',
		component: 'modalCropAvatar',
		meta: { image },
		response: (answer?: { image?: string }) => {
			if (answer?.image) onImage(answer.image);
		}
	};
}

/** What the editor queues for "Generate"; a "Crop" answer goes on to the crop dialog, whose answer ends like an upload. */
export function avatarStudioEntry(
	corvaneName: string,
	onImage: (png: string) => void,
	trigger: (entry: ModalEntry) => void,
	close: () => void
): ModalEntry {
	return {
		type: 'component',
		component: 'modalAvatarStudio',
		meta: { corvaneName },
		response: (answer?: { image?: string; crop?: string }) => {
			if (answer?.image) {
				close();
				onImage(answer.image);
			} else if (answer?.crop) {
				close();
				trigger(cropAvatarEntry(answer.crop, onImage));
			}
		}
	};
}
