import type { KitHost } from '$lib/kit/components/host';
import { invoke, isNativeShell, openUrl } from '$lib/platform/native';
import { publicStoragePrefix } from '$lib/platform/publicSettings';

/** The kit's view of the program: links leave through the one rule, paths come from the native dialog. */
export function createKitHost(): KitHost {
	return {
		openUrl,
		pickPath: isNativeShell()
			? async (options) => {
					const chosen = await invoke('plugin:dialog|open', { options });
					return typeof chosen === 'string' ? chosen : null;
				}
			: undefined,
		ownImagePrefix: publicStoragePrefix()
	};
}
