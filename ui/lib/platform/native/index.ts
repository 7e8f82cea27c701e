// The one door to the native side. The backend is chosen once per page: the window's when the window's bridge
// is there, else the plain browser's. The composition root hands it out; components find it by context.
import { getContext, setContext } from 'svelte';
import { findBridge } from './bridge';
import type { NativeBackend } from './backend';
import { browserBackend } from './browser';
import { windowBackend } from './window';

export type * from './backend';
export { DEEP_LINK_EVENT, NATIVE_EVENTS, UPDATE_EVENTS } from './backend';
export { NotInNativeShellError, OPEN_PERMISSIONS_REPORT, browserBackend } from './browser';
export { windowBackend } from './window';

let chosen: NativeBackend | null = null;

/** This page's backend, chosen on the first call. */
export function nativeBackend(): NativeBackend {
	if (!chosen) {
		const bridge = findBridge();
		chosen = bridge ? windowBackend(bridge) : browserBackend();
	}
	return chosen;
}

const KEY = Symbol('native-backend');

export function provideNative(backend: NativeBackend): void {
	setContext(KEY, backend);
}

/** The backend the composition root provided, else this page's own. */
export function useNative(): NativeBackend {
	return getContext<NativeBackend | undefined>(KEY) ?? nativeBackend();
}

/** The context under which a backend is found, for code that mounts components by itself (tests). */
export function nativeContext(backend: NativeBackend): Map<symbol, NativeBackend> {
	return new Map([[KEY, backend]]);
}
