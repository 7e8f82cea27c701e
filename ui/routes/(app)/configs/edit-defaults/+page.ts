import { defaultsLoad } from '$lib/features/defaults';
import type { PageLoad } from './$types';

export const load: PageLoad = ({ parent }) => defaultsLoad(parent);
