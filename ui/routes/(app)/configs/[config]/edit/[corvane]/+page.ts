import { editorLoad } from '$lib/features/editor';
import type { PageLoad } from './$types';

export const load: PageLoad = ({ parent, params }) => editorLoad(parent, params.config, params.corvane);
