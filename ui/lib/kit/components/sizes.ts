export type KitSize = 'sm' | 'md' | 'lg';

/** Icon and spinner size in pixels of each control size. */
export const ICON_PX: Record<KitSize, number> = { sm: 14, md: 20, lg: 24 };
