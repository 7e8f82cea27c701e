// Deep imports: the icon set's index pulls in every icon, which slows builds and tests down a lot.
export { default as ChevronDown } from '@lucide/svelte/icons/chevron-down';
export { default as Clipboard } from '@lucide/svelte/icons/clipboard';
export { default as Cpu } from '@lucide/svelte/icons/cpu';
export { default as ExternalLink } from '@lucide/svelte/icons/external-link';
export { default as Eye } from '@lucide/svelte/icons/eye';
export { default as EyeOff } from '@lucide/svelte/icons/eye-off';
export { default as File } from '@lucide/svelte/icons/file';
export { default as FolderOpen } from '@lucide/svelte/icons/folder-open';
export { default as Gamepad } from '@lucide/svelte/icons/gamepad-2';
export { default as Hash } from '@lucide/svelte/icons/hash';
export { default as Info } from '@lucide/svelte/icons/info';
export { default as Keyboard } from '@lucide/svelte/icons/keyboard';
export { default as Mouse } from '@lucide/svelte/icons/mouse';
export { default as PlayCircle } from '@lucide/svelte/icons/circle-play';
export { default as ThumbsUp } from '@lucide/svelte/icons/thumbs-up';
export { default as X } from '@lucide/svelte/icons/x';
