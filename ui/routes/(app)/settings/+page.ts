import { CoreService } from '$lib/platform/core';
import { loadAudioDevices } from '$lib/features/settings';
import type { PageLoad } from './$types';

// Reads no URL, so choosing a tab does not load the devices again.
export const load: PageLoad = () => loadAudioDevices({ getAudioDevices: () => CoreService.getAudioDevices() });
