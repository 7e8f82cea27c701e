import type { KitHost } from '$lib/kit/components/host';
import type { NativeBackend } from '$lib/platform/native';
import { publicStoragePrefix } from '$lib/platform/publicSettings';

/** The kit's view of the program: links leave through the native side's rule, paths come from its dialog. */
export function createKitHost(native: NativeBackend): KitHost {
	return {
		openUrl: (url) => native.openUrl(url),
		pickPath: native.isWindow ? (options) => native.pickPath(options) : undefined,
		ownImagePrefix: publicStoragePrefix()
	};
}
