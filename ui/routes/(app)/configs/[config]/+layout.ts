import { configLoad } from '$lib/features/workspace';
import type { LayoutLoad } from './$types';

export const load: LayoutLoad = ({ parent, params }) => configLoad(parent, params.config);
