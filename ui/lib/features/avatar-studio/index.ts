// The avatar dialogs: cropping an own picture and the studio of generated variants.
export { default as CropAvatarModal } from './CropAvatarModal.svelte';
export { default as AvatarStudioModal } from './AvatarStudioModal.svelte';
export { IMAGE_STYLES, type ImageStyle } from './studio';
export { OUTPUT_SIZE, squareCentreCrop } from './avatarImage';
